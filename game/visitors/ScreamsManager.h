#pragma once
// Brings one screamer figure out every SCREAM_TIME seconds while enabled. The
// scene keeps it disabled; the tutorial enables it once the first visitor has
// left. The next count starts only after the figure out has been put away.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/visitors/Scream.h"

class ScreamsManager : public engine::Component {
  LO_COMPONENT(ScreamsManager)
 public:
  static constexpr float SCREAM_TIME = 60;

  void Fields(engine::FieldVisitor& v) override;
  void Update() override;

  bool screamIsPlayed() const { return _screamIsPlayed; }
  float timerForScream() const { return _timerForScream; }

 private:
  // Holds the count back while the figure is out.
  engine::Sequence WaitForPutAway();

  std::vector<engine::Ref<Scream>> _allScreams;
  float _timerForScream = 0;
  bool _screamIsPlayed = false;
  engine::Ref<Scream> _screamOut;
};

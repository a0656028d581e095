#pragma once
// Twitches a figure's limbs while it is enabled: each limb jerks around its
// rest rotation in short, irregular snaps. Screamers switch it on for the
// lunge; the creature under the ground keeps it on so that it never stands
// quite still.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Transform;
}

class ScreamAnimator : public engine::Component {
  LO_COMPONENT(ScreamAnimator)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  std::vector<engine::Ref<engine::Transform>> _limbs;
  // Largest swing around each axis, in degrees.
  engine::Vec3 _amplitude{12, 6, 12};
  // Snaps per second.
  float _speed = 9;
  std::vector<engine::Quat> _rest;
  float _clock = 0;
};

#pragma once
// The creature rising out of the ground is the lives display: one height and
// one pose per stage, stage = lives left (0 = fully out, reaching for the
// kiosk).
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class SceneObject;
}

class EnemyUnderGround : public engine::Component {
  LO_COMPONENT(EnemyUnderGround)
 public:
  void Fields(engine::FieldVisitor& v) override;

  // Puts the creature at once at the height of stage `stady` and shows only
  // that stage's pose. A stage without a height is an error and changes
  // nothing.
  void SetEnemyHight(int stady);

  int stageCount() const { return static_cast<int>(_enemyStadiesHight.size()); }

 private:
  std::vector<float> _enemyStadiesHight;
  std::vector<engine::Ref<engine::SceneObject>> _enemiePoses;
};

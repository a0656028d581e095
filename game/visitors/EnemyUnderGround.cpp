/*
 * Looks up a height and a pose by the same stage index in two lists filled from the scene data,
 * and applies both at once.
 */
#include "game/visitors/EnemyUnderGround.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

LO_REGISTER_COMPONENT(EnemyUnderGround);

using namespace engine;

void EnemyUnderGround::Fields(FieldVisitor& v) {
  v("_enemyStadiesHight", _enemyStadiesHight);
  v("_enemiePoses", _enemiePoses);
}

void EnemyUnderGround::SetEnemyHight(int stady) {
  if (stady < 0 || stady >= static_cast<int>(_enemyStadiesHight.size())) {
    Log::Error("EnemyUnderGround", "'" + gameObject().name + "' has no height for stage " + std::to_string(stady) +
                                       " (it has " + std::to_string(_enemyStadiesHight.size()) + ")");
    return;
  }
  // A jump to the stage's height, not a glide.
  Vec3 p = transform().localPosition();
  p.y = _enemyStadiesHight[stady];
  transform().SetLocalPosition(p);
  // The pose list may be shorter or have empty slots: with 4 heights and 3 poses, stage 3 still
  // moves the object and hides all three poses.
  for (size_t i = 0; i < _enemiePoses.size(); ++i)
    if (_enemiePoses[i]) _enemiePoses[i]->SetActive(static_cast<int>(i) == stady);
}

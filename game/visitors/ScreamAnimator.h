#pragma once
// Twitches a figure's limbs while it is enabled: each limb jerks around its
// rest rotation in short, irregular snaps. Screamers switch it on for the
// lunge; the creature under the ground keeps it on so that it never stands
// quite still.
//
// A figure drawn as a skinned model plays its clips instead. It waits with
// its head turned away (the first frame of "HeadTurn", held: the model's
// scene data gives it speed 0); asked to turn the head it plays "HeadTurn"
// through, once in its life, since the head keeps its turned rotation; then
// "Lunge" once and "Scream" while enabled, and "Idle" (a stepped twitch,
// staring) while not.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Transform;
class SkinnedModelRenderer;
}

class ScreamAnimator : public engine::Component {
  LO_COMPONENT(ScreamAnimator)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  static constexpr const char* IDLE_CLIP = "Idle";
  static constexpr const char* HEAD_TURN_CLIP = "HeadTurn";
  static constexpr const char* LUNGE_CLIP = "Lunge";
  static constexpr const char* SCREAM_CLIP = "Scream";
  // Turns the model's head to stare at the player; false without a model.
  bool TurnHead();

 private:
  std::vector<engine::Ref<engine::Transform>> _limbs;
  engine::Ref<engine::SkinnedModelRenderer> _model;
  bool _headTurned = false;
  // Largest swing around each axis, in degrees.
  engine::Vec3 _amplitude{12, 6, 12};
  // Snaps per second.
  float _speed = 9;
  std::vector<engine::Quat> _rest;
  float _clock = 0;
};

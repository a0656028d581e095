#pragma once
// The visitors' animator: boolean parameters by name and a walk cycle built
// from the template's limb pivots. While "Move" is true the legs and arms
// swing in opposite pairs and the body bobs; when it goes false the limbs
// settle back to their rest pose. Runs on scaled time, so a frozen night
// freezes the stride too.
//
// With a skinned model it picks the model's clip instead, cross-fading from
// one to the next: "Walk" while "Move", else "Talk" while "Talk", else
// "Idle"; "Pay" is played once, over the first steps away, when triggered.
#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {
class SkinnedModelRenderer;
}

class HumanAnimator : public engine::Component {
  LO_COMPONENT(HumanAnimator)
 public:
  static constexpr const char* MOVE_PARAMETER = "Move";
  static constexpr const char* TALK_PARAMETER = "Talk";
  static constexpr const char* WALK_CLIP = "Walk";
  static constexpr const char* IDLE_CLIP = "Idle";
  static constexpr const char* TALK_CLIP = "Talk";
  static constexpr const char* PAY_CLIP = "Pay";
  // How long the paying gesture holds before the walk takes over.
  static constexpr float PAY_TIME = 0.9f;
  // The ground the models' walk clip covers per second at its own pace
  // (two steps, 1.3 m, in 1.07 s): the clip is sped up or slowed to the
  // visitor's real pace so the feet do not slide.
  static constexpr float WALK_CLIP_SPEED = 1.3f / 1.07f;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  void SetBool(const std::string& name, bool value) { _bools[name] = value; }
  // A parameter never set reads false.
  bool GetBool(const std::string& name) const;
  // The paying gesture, once.
  void TriggerPay();

  // 0 at rest; the stride's current swing in degrees (for tests and the look).
  float currentSwing() const { return _swing; }

 private:
  void Pose(float swing, float bob);
  void PickClip(float dt);

  engine::Ref<engine::Transform> _body;
  engine::Ref<engine::Transform> _leftLeg;
  engine::Ref<engine::Transform> _rightLeg;
  engine::Ref<engine::Transform> _leftArm;
  engine::Ref<engine::Transform> _rightArm;
  engine::Ref<engine::SkinnedModelRenderer> _model;
  float _swingAngle = 32;          // degrees at the top of a stride
  float _stridesPerSecond = 0.9f;  // one stride is a left and a right step
  float _bobHeight = 0.035f;       // metres the body rises on each step

  std::map<std::string, bool> _bools;
  engine::Vec3 _bodyRest;
  float _phase = 0;
  float _swing = 0;
  float _amount = 0;  // 0 standing .. 1 full stride, eased in and out
  float _payLeft = 0;
  engine::Vec3 _lastPosition;
  bool _lastPositionKnown = false;
};

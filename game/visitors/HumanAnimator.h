#pragma once
// The visitors' animator: boolean parameters by name and a walk cycle built
// from the template's limb pivots. While "Move" is true the legs and arms
// swing in opposite pairs and the body bobs; when it goes false the limbs
// settle back to their rest pose. Runs on scaled time, so a frozen night
// freezes the stride too.
#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

class HumanAnimator : public engine::Component {
  LO_COMPONENT(HumanAnimator)
 public:
  static constexpr const char* MOVE_PARAMETER = "Move";

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  void SetBool(const std::string& name, bool value) { _bools[name] = value; }
  // A parameter never set reads false.
  bool GetBool(const std::string& name) const;

  // 0 at rest; the stride's current swing in degrees (for tests and the look).
  float currentSwing() const { return _swing; }

 private:
  void Pose(float swing, float bob);

  engine::Ref<engine::Transform> _body;
  engine::Ref<engine::Transform> _leftLeg;
  engine::Ref<engine::Transform> _rightLeg;
  engine::Ref<engine::Transform> _leftArm;
  engine::Ref<engine::Transform> _rightArm;
  float _swingAngle = 32;          // degrees at the top of a stride
  float _stridesPerSecond = 0.9f;  // one stride is a left and a right step
  float _bobHeight = 0.035f;       // metres the body rises on each step

  std::map<std::string, bool> _bools;
  engine::Vec3 _bodyRest;
  float _phase = 0;
  float _swing = 0;
  float _amount = 0;  // 0 standing .. 1 full stride, eased in and out
};

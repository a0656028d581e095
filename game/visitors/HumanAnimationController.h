#pragma once
// Switches a visitor's animations: the animator's booleans "Move" and
// "Talk", and the paying gesture.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class HumanAnimator;

class HumanAnimationController : public engine::Component {
  LO_COMPONENT(HumanAnimationController)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void SetMove(bool state);
  void SetTalk(bool state);
  void Pay();

 private:
  engine::Ref<HumanAnimator> _animator;
};

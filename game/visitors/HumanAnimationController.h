#pragma once
// Switches a visitor's walking animation: the animator's boolean "Move".
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class HumanAnimator;

class HumanAnimationController : public engine::Component {
  LO_COMPONENT(HumanAnimationController)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void SetMove(bool state);

 private:
  engine::Ref<HumanAnimator> _animator;
};

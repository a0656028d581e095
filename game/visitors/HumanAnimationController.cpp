/*
 * Passes a visitor's move, talk and pay calls on to its HumanAnimator, and does nothing while none
 * is set. Move and talk hold until switched back, whereas paying is a one-time trigger.
 */
#include "game/visitors/HumanAnimationController.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/visitors/HumanAnimator.h"

LO_REGISTER_COMPONENT(HumanAnimationController);

void HumanAnimationController::Fields(engine::FieldVisitor& v) { v("_animator", _animator); }

void HumanAnimationController::SetMove(bool state) {
  if (HumanAnimator* a = _animator.Get()) a->SetBool(HumanAnimator::MOVE_PARAMETER, state);
}

void HumanAnimationController::SetTalk(bool state) {
  if (HumanAnimator* a = _animator.Get()) a->SetBool(HumanAnimator::TALK_PARAMETER, state);
}

void HumanAnimationController::Pay() {
  if (HumanAnimator* a = _animator.Get()) a->TriggerPay();
}

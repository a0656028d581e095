/*
 * Wraps the ordinary jump so that the body's impulse is the one found on entry, both for the
 * mid-air jump and after leaving.
 */
#include "game/player/FSMStateSuperJump.h"

#include <algorithm>

namespace MyScripts {

void FSMStateSuperJump::Enter() {
  _defaultJumpImpulse = controller->jumpImpulse();
  FSMStateJump::Enter();
}

void FSMStateSuperJump::Update() {
  // Mirrors the base's conditions for the second jump and runs before its Update, because Jump is
  // called in there.
  if (_input->ReadJumpButton() && doubleJumpEnegry && firstJumpButtonUnpressed && controller->canEverJump)
    controller->SetJumpImpulse(std::max(0.0f, _defaultJumpImpulse));
  FSMStateJump::Update();
}

void FSMStateSuperJump::Exit() {
  controller->SetJumpImpulse(std::max(0.0f, _defaultJumpImpulse));
  FSMStateJump::Exit();
}

}  // namespace MyScripts

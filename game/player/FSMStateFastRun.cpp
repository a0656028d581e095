/*
 * Keeps the player running fast until they stop, jump, or let go of both run and sprint on the
 * ground. The doubled direction is written on each update, even the one that switches state.
 */
#include "game/player/FSMStateFastRun.h"

#include "game/player/FSM.h"
#include "game/player/FSMStateIdle.h"
#include "game/player/FSMStateRun.h"
#include "game/player/FSMStateSuperJump.h"
#include "game/player/MovementRules.h"

using namespace MovementRules;

void FSMStateFastRun::Enter() {
  if (_accelerationParticle) _accelerationParticle->Play();
}

void FSMStateFastRun::Exit() {
  if (_accelerationParticle) _accelerationParticle->Stop();
  // Plays on every way out, a super jump included.
  if (_stopParticle) _stopParticle->Play();
}

void FSMStateFastRun::Update() {
  const engine::Vec2 input = Normalise(_input->ReadMovementInput());
  const bool grounded = _controller->IsGrounded();
  // Tested before the jump, so a jump request without a direction on the ground goes to Idle
  // first.
  if (IsZero(input) && grounded)
    Fsm.SetState<FSMStateIdle>();
  else if (JumpRequest(*_input, *_controller))
    Fsm.SetState<MyScripts::FSMStateSuperJump>();
  else if (!_input->ReadFastRunButton() && !_input->ReadSprintRun() && grounded)
    Fsm.SetState<FSMStateRun>();
  _controller->SetMovementDirection(WorldDirection(*_controller, input) * 2.0f);
}

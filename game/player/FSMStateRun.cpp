/*
 * Walks the body along the normalised input and hands over when the input or a button asks for
 * another state. The direction is written even on the update that switches.
 */
#include "game/player/FSMStateRun.h"

#include "game/player/FSM.h"
#include "game/player/FSMStateFastRun.h"
#include "game/player/FSMStateIdle.h"
#include "game/player/FSMStateJump.h"
#include "game/player/MovementRules.h"

using namespace MovementRules;

void FSMStateRun::Update() {
  const engine::Vec2 input = Normalise(_input->ReadMovementInput());
  const bool grounded = _controller->IsGrounded();
  // Without a direction on the ground, Idle wins even over a jump request.
  if (IsZero(input) && grounded)
    Fsm.SetState<FSMStateIdle>();
  else if (JumpRequest(*_input, *_controller))
    Fsm.SetState<FSMStateJump>();
  else if (!IsZero(input) && (_input->ReadFastRunButton() || _input->ReadSprintRun()) && grounded)
    Fsm.SetState<FSMStateFastRun>();
  _controller->SetMovementDirection(WorldDirection(*_controller, input));
}

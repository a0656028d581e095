#include "game/player/FSMStateIdle.h"

#include "game/player/FSM.h"
#include "game/player/FSMStateFastRun.h"
#include "game/player/FSMStateJump.h"
#include "game/player/FSMStateRun.h"
#include "game/player/MovementRules.h"

using namespace MovementRules;

FSMStateIdle::FSMStateIdle(FSM& fsm, engine::CharacterBody* controller, IMovementInput* input)
    : FSMState(fsm), _controller(controller), _input(input) {
  // No source raises it. The handler holds nothing, so it is left in place
  // when the machine goes: the source may already be gone by then.
  _input->DefaultAttackHandler.Subscribe([] {});
}

void FSMStateIdle::Update() {
  const engine::Vec2 input = _input->ReadMovementInput();
  const bool grounded = _controller->IsGrounded();
  if (!IsZero(input) && _input->MovementButtonsPressed() && !_input->ReadSprintRun() && grounded)
    Fsm.SetState<FSMStateRun>();
  else if (JumpRequest(*_input, *_controller))
    Fsm.SetState<FSMStateJump>();
  else if (!IsZero(input) && (_input->ReadFastRunButton() || _input->ReadSprintRun()) && grounded)
    Fsm.SetState<FSMStateFastRun>();
  _controller->SetMovementDirection(WorldDirection(*_controller, input));
}

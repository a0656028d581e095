/*
 * Starts a jump on entry, then watches the ground and the jump button: landing picks the next
 * state, and a release followed by a new press asks the body for a second jump. Press, release,
 * press uses up doubleJumpEnegry, so a third press does nothing until the state is entered again.
 */
#include "game/player/FSMStateJump.h"

#include "game/player/FSM.h"
#include "game/player/FSMStateFastRun.h"
#include "game/player/FSMStateIdle.h"
#include "game/player/FSMStateRun.h"
#include "game/player/MovementRules.h"

using namespace MovementRules;

void FSMStateJump::Enter() {
  // The same state object serves every jump, so what the last one left behind is reset here.
  firstJumpButtonUnpressed = false;
  doubleJumpEnegry = true;
  controller->Jump();
}

void FSMStateJump::Update() {
  const bool grounded = controller->IsGrounded();
  if (grounded && !_input->MovementButtonsPressed()) {
    controller->StopJumping();
    Fsm.SetState<FSMStateIdle>();
  } else if (_input->ReadFastRunButton() && grounded) {
    // ReadSprintRun is not asked here: a sprint without the run button lands in Run, which passes
    // it on to FastRun if there is still a direction.
    controller->StopJumping();
    Fsm.SetState<FSMStateFastRun>();
  } else if (grounded) {
    controller->StopJumping();
    Fsm.SetState<FSMStateRun>();
  } else if (!_input->ReadJumpButton()) {
    firstJumpButtonUnpressed = true;
    controller->StopJumping();
  } else if (doubleJumpEnegry && firstJumpButtonUnpressed && controller->canEverJump) {
    doubleJumpEnegry = false;
    if (doubleJumpParticle) {
      // Stopped first so that an effect still playing starts over.
      doubleJumpParticle->Stop();
      doubleJumpParticle->Play();
    }
    // Whether the second jump happens is the body's decision (its jump count).
    controller->Jump();
  }

  const engine::Vec2 input = Normalise(_input->ReadMovementInput());
  if (_input->MovementButtonsPressed()) {
    controller->SetMovementDirection(WorldDirection(*controller, input));
  } else {
    // Letting go of the controls in the air stops all horizontal motion, keeping the fall.
    controller->SetVelocity({0, controller->velocity().y, 0});
  }
}

/*
 * Connects the player's body, the input source and the movement states. Init finds the body,
 * settles on an input source, registers the states and enters Idle; after that Update drives the
 * machine and the states choose their own successors. An Init that lacks a body or an input
 * returns before it makes a machine.
 */
#include "game/player/FSMExample.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/player/FSMStateFastRun.h"
#include "game/player/FSMStateIdle.h"
#include "game/player/FSMStateJump.h"
#include "game/player/FSMStateRun.h"
#include "game/player/FSMStateSuperJump.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/PlatformControll.h"

LO_REGISTER_COMPONENT(FSMExample);

void FSMExample::Fields(engine::FieldVisitor& v) {
  v("_doubleJumpParticle", _doubleJumpParticle);
  v("_accelerationParticle", _accelerationParticle);
  v("_stopParticle", _stopParticle);
}

IMovementInput* FSMExample::PlatformInput() {
  PlatformControll* pc = PlatformControll::Instance();
  return pc ? pc->movementInput() : nullptr;
}

bool FSMExample::GameIsReady() {
  ApplicationManager* app = ApplicationManager::Instance();
  return app && app->gameIsReady();
}

bool FSMExample::Init(IMovementInput* input) {
  _characterController = gameObject().GetComponent<engine::CharacterBody>();
  if (!_characterController) {
    engine::Log::Error("FSMExample", "'" + gameObject().name + "' has no character body: the machine is not built");
    return false;
  }
  // An input passed in wins over the platform's source, so a caller can drive the machine without
  // a PlatformControll.
  _input = input ? input : PlatformInput();
  if (!_input) {
    engine::Log::Error("FSMExample",
                       "no input source yet: PlatformControll must be initialised before the player "
                       "is created; the machine is not built");
    return false;
  }
  // The states keep plain pointers to the body and the input, so both must live as long as the
  // machine does.
  _fsm = std::make_unique<FSM>();
  _fsm->AddState(std::make_unique<FSMStateIdle>(*_fsm, _characterController, _input));
  _fsm->AddState(std::make_unique<FSMStateRun>(*_fsm, _characterController, _input));
  _fsm->AddState(std::make_unique<FSMStateJump>(*_fsm, _characterController, _input, _doubleJumpParticle));
  _fsm->AddState(
      std::make_unique<FSMStateFastRun>(*_fsm, _characterController, _input, _accelerationParticle, _stopParticle));
  _fsm->AddState(
      std::make_unique<MyScripts::FSMStateSuperJump>(*_fsm, _characterController, _input, _doubleJumpParticle));
  // Must follow the registrations: SetState ignores a type it does not know, which would leave no
  // current state and nothing for Update to run.
  _fsm->SetState<FSMStateIdle>();
  return true;
}

void FSMExample::Update() {
  // Until the bootstrap is done nothing moves the body.
  if (!_fsm || !_fsm->stateCurrent() || !GameIsReady()) return;
  _fsm->Update();
}

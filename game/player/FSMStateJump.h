#pragma once
#include "engine/physics/CharacterBody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Ref.h"
#include "game/player/FSMState.h"
#include "game/player/IMovementInput.h"

// In the air after a jump; one more, mid-air jump is offered once the button
// has been let go.
class FSMStateJump : public FSMState {
 public:
  FSMStateJump(FSM& fsm, engine::CharacterBody* controller, IMovementInput* input,
               engine::Ref<engine::ParticleEmitter> doubleJumpParticle)
      : FSMState(fsm), controller(controller), doubleJumpParticle(doubleJumpParticle), _input(input) {}
  void Enter() override;
  void Update() override;

  engine::CharacterBody* controller;
  // The jump button has been released at least once since this jump began.
  bool firstJumpButtonUnpressed = false;
  // The second, mid-air jump is still available.
  bool doubleJumpEnegry = true;
  engine::Ref<engine::ParticleEmitter> doubleJumpParticle;

 protected:
  IMovementInput* _input;
};

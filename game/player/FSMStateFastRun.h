#pragma once
#include "engine/physics/CharacterBody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Ref.h"
#include "game/player/FSMState.h"
#include "game/player/IMovementInput.h"

// Fast running: the direction is doubled, which the body's clamp to length 1
// turns into full speed for a partly deflected stick.
class FSMStateFastRun : public FSMState {
 public:
  FSMStateFastRun(FSM& fsm, engine::CharacterBody* controller, IMovementInput* input,
                  engine::Ref<engine::ParticleEmitter> accelerationParticle,
                  engine::Ref<engine::ParticleEmitter> stopParticle)
      : FSMState(fsm),
        _controller(controller),
        _input(input),
        _accelerationParticle(accelerationParticle),
        _stopParticle(stopParticle) {}
  void Enter() override;
  void Exit() override;
  void Update() override;

 private:
  engine::CharacterBody* _controller;
  IMovementInput* _input;
  engine::Ref<engine::ParticleEmitter> _accelerationParticle;
  engine::Ref<engine::ParticleEmitter> _stopParticle;
};

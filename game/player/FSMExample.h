#pragma once
// The owner of the player's movement state machine, on the player character.
// The character body builds it once (Init) when the body is created; from then
// on, while the game is ready, it runs the current state every frame.
#include <memory>

#include "engine/physics/CharacterBody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/player/FSM.h"
#include "game/player/IMovementInput.h"

class FSMExample : public engine::Component {
  LO_COMPONENT(FSMExample)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Update() override;

  // Builds the machine on the character body of this object and starts it in
  // Idle. `input` defaults to the registered PlatformControll's source, which
  // must exist by then. Returns false (with an error logged) when it cannot.
  bool Init(IMovementInput* input = nullptr);

  FSM* fsm() const { return _fsm.get(); }
  IMovementInput* input() const { return _input; }

  // The input source of the registered PlatformControll, or null.
  static IMovementInput* PlatformInput();
  // The bootstrap has finished (ApplicationManager's gameIsReady).
  static bool GameIsReady();

 private:
  engine::Ref<engine::ParticleEmitter> _doubleJumpParticle;
  engine::Ref<engine::ParticleEmitter> _accelerationParticle;
  engine::Ref<engine::ParticleEmitter> _stopParticle;
  engine::CharacterBody* _characterController = nullptr;
  std::unique_ptr<FSM> _fsm;
  IMovementInput* _input = nullptr;
};

#pragma once
// The player's body: the character-movement kit's body with the game's
// additions. It builds the movement state machine when it is created, can be
// held still (canPlay), and keeps the run timer that the touch controls read
// for the fast run.
#include "engine/physics/CharacterBody.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "game/player/IMovementInput.h"

class FSMExample;
class FirstPersonCharacterLookInput;

class FirstPersonCharacter : public engine::CharacterBody {
  LO_COMPONENT(FirstPersonCharacter)
 public:
  // Ground on this physics layer lets the run timer count (the street).
  static constexpr int RUN_LAYER = 9;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  // While false the body stands still on the ground (no walking, no jumping).
  bool canPlay() const { return _canPlay; }
  void ForbidPlay() { _canPlay = false; }
  // After `delay` seconds of game time: canPlay again, movement direction zeroed.
  void AllowPlay(float delay);

  // Seconds of continuous movement over run-layer ground or in the air.
  float timeToRun() const { return _timeToRun; }

  engine::Ref<FSMExample> fsmExample() const { return _fsm; }
  // The look controller of this body (the panels hold looking while they are open).
  FirstPersonCharacterLookInput* cameraController() const { return _cameraController.Get(); }
  // The input source the run timer reads; defaults to the platform's.
  void SetMovementInput(IMovementInput* input) { _input = input; }

 protected:
  void PreSimulationStep(float dt) override;

 private:
  engine::Sequence AllowPlayAfter(float delay);
  IMovementInput* MovementInput() const;

  engine::Ref<FSMExample> _fsm;
  engine::Ref<FirstPersonCharacterLookInput> _cameraController;
  bool _canPlay = true;
  float _timeToRun = 0;
  IMovementInput* _input = nullptr;
};

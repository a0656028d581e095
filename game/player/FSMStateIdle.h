#pragma once
#include "engine/core/Event.h"
#include "engine/physics/CharacterBody.h"
#include "game/player/FSMState.h"
#include "game/player/IMovementInput.h"

// Standing. Hands over to Run, Jump or FastRun.
class FSMStateIdle : public FSMState {
 public:
  // Subscribes to the input source's DefaultAttackHandler, so the source must exist.
  FSMStateIdle(FSM& fsm, engine::CharacterBody* controller, IMovementInput* input);
  void Update() override;

 private:
  engine::CharacterBody* _controller;
  IMovementInput* _input;
};

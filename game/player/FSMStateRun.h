/*
 * Declares the walking state, which borrows the body it moves and the input it reads; both must
 * outlive it.
 */
#pragma once
#include "engine/physics/CharacterBody.h"
#include "game/player/FSMState.h"
#include "game/player/IMovementInput.h"

// Walking. Hands over to Idle, Jump or FastRun.
class FSMStateRun : public FSMState {
 public:
  FSMStateRun(FSM& fsm, engine::CharacterBody* controller, IMovementInput* input)
      : FSMState(fsm), _controller(controller), _input(input) {}
  void Update() override;

 private:
  engine::CharacterBody* _controller;
  IMovementInput* _input;
};

/*
 * Runs the current state and switches at once, calling Exit and Enter inside SetState, so a state
 * that switches from its own Update still finishes the rest of that Update.
 */
#include "game/player/FSM.h"

void FSM::SetState(std::type_index type) {
  if (_stateCurrent && _currentStateType == type) return;
  auto it = _states.find(type);
  if (it == _states.end()) return;
  if (_stateCurrent) _stateCurrent->Exit();
  _stateCurrent = it->second.get();
  _currentStateType = type;
  _stateCurrent->Enter();
}

void FSM::Update() {
  if (_stateCurrent) _stateCurrent->Update();
}

#pragma once
// A small finite-state machine: one state object per state type, switched by
// type. A state is never re-entered from itself.
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Log.h"
#include "game/player/FSMState.h"

class FSM {
 public:
  // Registers `state` under T. A second state of the same type is an error.
  template <class T>
  void AddState(std::unique_ptr<T> state) {
    static_assert(std::is_base_of_v<FSMState, T>);
    const std::type_index key(typeid(T));
    if (_states.count(key))
      throw engine::OperationError(std::string("a state of type ") + key.name() + " is already registered");
    _states.emplace(key, std::move(state));
  }

  // Switches to the state registered under T (nothing happens if it is current
  // already or none is registered).
  template <class T>
  void SetState() {
    SetState(std::type_index(typeid(T)));
  }

  // Updates the current state, if there is one.
  void Update();

  FSMState* stateCurrent() const { return _stateCurrent; }
  // typeid(void) until the first switch.
  std::type_index currentStateType() const { return _currentStateType; }
  template <class T>
  bool IsIn() const {
    return _stateCurrent && _currentStateType == std::type_index(typeid(T));
  }
  template <class T>
  T* GetState() const {
    auto it = _states.find(std::type_index(typeid(T)));
    return it == _states.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  void SetState(std::type_index type);

  std::map<std::type_index, std::unique_ptr<FSMState>> _states;
  FSMState* _stateCurrent = nullptr;
  std::type_index _currentStateType{typeid(void)};
};

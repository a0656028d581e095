#pragma once
// Base of the movement states. A state belongs to one machine; the machine
// calls Enter when it becomes current, Update every frame while it is, and Exit
// when another state takes over.
class FSM;

class FSMState {
 public:
  explicit FSMState(FSM& fsm) : Fsm(fsm) {}
  virtual ~FSMState() = default;
  FSMState(const FSMState&) = delete;
  FSMState& operator=(const FSMState&) = delete;

  virtual void Enter() {}
  virtual void Exit() {}
  virtual void Update() {}

  FSM& Fsm;
};

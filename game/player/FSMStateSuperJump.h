#pragma once
#include "game/player/FSMStateJump.h"

namespace MyScripts {

// The jump taken out of a fast run. It remembers the body's jump impulse on
// entry and puts it back before a mid-air jump and on exit.
class FSMStateSuperJump : public FSMStateJump {
 public:
  using FSMStateJump::FSMStateJump;
  void Enter() override;
  void Exit() override;
  void Update() override;

 private:
  float _defaultJumpImpulse = 0;
};

}  // namespace MyScripts

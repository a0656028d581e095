#pragma once
// The published player body. Every system that needs the player reads it
// here. It is not cleared when the scene goes: a destroyed body reads as no
// player until the next spawn.
#include "engine/scene/Ref.h"
#include "game/player/FirstPersonCharacter.h"

class LinkToPlayerInScene {
 public:
  static FirstPersonCharacter* Player() { return _player.Get(); }
  static void GivePlayer(FirstPersonCharacter* body) { _player = body; }

 private:
  static inline engine::Ref<FirstPersonCharacter> _player;
};

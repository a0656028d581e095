#pragma once
// The lock on the kiosk door. It can only be turned while its door is shut,
// and the door only reacts while it is unlocked, so a locked door stays shut
// until the lock is turned back. The knock at the back door reads isOpen.
#include "engine/core/TweenHandle.h"
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"

class Door;

class DoorLock : public InterectableItem {
  LO_COMPONENT(DoorLock)
 public:
  static constexpr float TURN_TIME = 0.25f;

  void Fields(engine::FieldVisitor& v) override;
  void OnLookEnter() override;
  void OnInteract() override;

  bool isOpen() const { return _isOpen; }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetDoor(Door* door) { _door = door; }

 private:
  bool DoorIsOpen() const;

  float _openAngle = 0;
  float _closeAngle = 90;
  engine::Ref<Door> _door;
  bool _isOpen = true;
  engine::TweenHandle _turn;
};

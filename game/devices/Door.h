#pragma once
// A swinging door (the kiosk's side door). It reacts to the look only while
// enabled and unlocked; each use swings it open or shut in 0.25 s, and isOpen
// flips at the start of the swing.
//
// With _needTP, a player caught in the door's trigger volume while it swings
// is let through: the door's solid collider goes off, and once the player
// steps out of the volume they are moved 1 m clear of the door along
// _tpAxis (away from the door's side they ended on) and the collider comes
// back.
#include "engine/core/Math.h"
#include "engine/core/TweenHandle.h"
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"

class DoorLock;

class Door : public InterectableItem {
  LO_COMPONENT(Door)
 public:
  static constexpr float SWING_TIME = 0.25f;
  static constexpr float PASS_THROUGH_DISTANCE = 1;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnLookEnter() override;
  void OnInteract() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Also called by the knock at the back door, which opens the door by itself.
  void OpenOrCloseDoor();
  void EnableOrDisable(bool enabled) { _isEnabled = enabled; }

  bool isOpen() const { return _isOpen; }
  bool isEnabled() const { return _isEnabled; }
  bool rotateStarted() const { return _rotateStarted; }
  // Whether the door reacts to the look now.
  bool CanReact() const;
  engine::Collider* solidCollider() const { return _solid.Get(); }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetLock(DoorLock* lock) { _lock = lock; }

 private:
  float _openAngle = 90;
  float _closeAngle = 0;
  engine::Ref<DoorLock> _lock;
  bool _needTP = false;
  engine::Vec3 _tpAxis{0, 0, 1};
  bool _rotateStarted = false;
  bool _isOpen = true;
  bool _isEnabled = true;

  engine::Ref<engine::Collider> _solid;
  engine::TweenHandle _swing;
};

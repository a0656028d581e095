#include "game/devices/DoorLock.h"

#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/devices/Door.h"

using namespace engine;

LO_REGISTER_COMPONENT(DoorLock);

void DoorLock::Fields(FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_openAngle", _openAngle);
  v("_closeAngle", _closeAngle);
  v("_door", _door);
  v("isOpen", _isOpen);
}

bool DoorLock::DoorIsOpen() const {
  Door* d = _door.Get();
  return d && d->isOpen();
}

void DoorLock::OnLookEnter() {
  if (DoorIsOpen()) return;
  InterectableItem::OnLookEnter();
}

void DoorLock::OnInteract() {
  // With the door open the lock does nothing at all, not even a sound.
  if (DoorIsOpen() || !isPlayerLooking) return;
  InterectableItem::OnInteract();
  float target = _isOpen ? _closeAngle : _openAngle;
  _turn.Kill();
  _turn = DoLocalRotate(transform(), Vec3{0, 0, target}, TURN_TIME);
  _isOpen = !_isOpen;
}

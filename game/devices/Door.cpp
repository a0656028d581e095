#include "game/devices/Door.h"

#include "engine/core/Log.h"
#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/physics/CharacterBody.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/devices/DoorLock.h"
#include "game/player/FirstPersonCharacter.h"

using namespace engine;

LO_REGISTER_COMPONENT(Door);

void Door::Fields(FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_openAngle", _openAngle);
  v("_closeAngle", _closeAngle);
  v("_lock", _lock);
  v("_needTP", _needTP);
  v("_tpAxis", _tpAxis);
  v("isOpen", _isOpen);
  v("isEnabled", _isEnabled);
}

void Door::Awake() {
  InterectableItem::Awake();
  // The solid leaf is the first collider that is not the pass-through volume.
  for (Collider* c : gameObject().GetComponents<Collider>())
    if (!c->isTrigger) {
      _solid = c;
      break;
    }
  myCollider = _solid;
}

bool Door::CanReact() const {
  DoorLock* lock = _lock.Get();
  return _isEnabled && (!lock || lock->isOpen());
}

void Door::OnLookEnter() {
  if (!CanReact()) return;
  InterectableItem::OnLookEnter();
}

void Door::OnInteract() {
  if (!isPlayerLooking) return;
  InterectableItem::OnInteract();
  OpenOrCloseDoor();
}

void Door::OpenOrCloseDoor() {
  float target = _isOpen ? _closeAngle : _openAngle;
  _rotateStarted = true;
  _swing.Kill();
  _swing = DoLocalRotate(transform(), Vec3{0, target, 0}, SWING_TIME).OnComplete([this] { _rotateStarted = false; });
  _isOpen = !_isOpen;
}

namespace {
CharacterBody* PlayerOf(Collider& other) { return dynamic_cast<FirstPersonCharacter*>(&other); }
}  // namespace

void Door::OnTriggerEnter(Collider& other) {
  if (!_needTP) return;
  if (!PlayerOf(other) || !_rotateStarted) return;
  if (Collider* solid = _solid.Get()) solid->SetEnabled(false);
}

void Door::OnTriggerExit(Collider& other) {
  if (!_needTP) return;
  CharacterBody* player = PlayerOf(other);
  Collider* solid = _solid.Get();
  if (!player || !solid || solid->enabled()) return;
  Vec3 axis = _tpAxis.Normalized();
  Vec3 p = player->transform().position();
  float side = Dot(p - transform().position(), axis) >= 0 ? 1.0f : -1.0f;
  player->TeleportPosition(p + axis * (PASS_THROUGH_DISTANCE * side), true, false);
  solid->SetEnabled(true);
}

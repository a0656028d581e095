/*
 * Runs the life of a usable thing: look, hold, use, carry, drop. OnLookEnter shows the prompt and
 * outline, and Update then feeds UpdateTimer while the look lasts. A full hold calls OnInteract,
 * which ends the look and, for a thing that can be carried, calls TakeToHand. Taking and dropping
 * switch the collider and the physics body in opposite directions and tell the raycaster, which
 * owns the hand slot. Ability button 0 and the ring are shared through PlatformControll, so the
 * order of showing and hiding matters.
 */
#include "game/kiosk/InterectableItem.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Outline.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/shell/PlatformControll.h"

namespace {

PlatformControll* Controls() { return PlatformControll::Instance(); }

bool FirstButtonHeld() {
  PlatformControll* c = Controls();
  IMovementInput* in = c ? c->movementInput() : nullptr;
  return in && in->ReadFirstAttackButtonHold();
}

void SetRing(float fill) {
  if (PlatformControll* c = Controls())
    if (engine::Image* ring = c->interactTimeView()) ring->SetFillAmount(fill);
}

void SetOutline(engine::Outline* o, bool on) {
  if (o) o->SetEnabled(on);
}

}  // namespace

void InterectableItem::Fields(engine::FieldVisitor& v) {
  v("raycaster", raycaster);
  v("_interactSprite", _interactSprite);
  v("_timeForInteract", _timeForInteract);
  v("_takeToHandItem", _takeToHandItem);
  v("_audioKey", _audioKey);
  v("_abilityCount", _abilityCount);
  v("_firstAbilitySprite", _firstAbilitySprite);
  v("_secondAbilitySprite", _secondAbilitySprite);
  v("maxInteractDistance", maxInteractDistance);
  // Two buttons only make sense for a thing that can be held.
  if (v.reading() && !_takeToHandItem) _abilityCount = ItemAbilityCount::One;
}

void InterectableItem::Awake() {
  outline = gameObject().GetComponent<engine::Outline>();
  myCollider = gameObject().GetComponent<engine::Collider>();
  _rb = gameObject().GetComponent<engine::Rigidbody>();
}

void InterectableItem::Update() {
  if (isPlayerLooking) UpdateTimer();
}

void InterectableItem::OnLookEnter() {
  if (isPlayerLooking) return;
  isPlayerLooking = true;
  ResetTimer();
  RaycastInteractor* r = raycaster.Get();
  // While something is held, button 0 belongs to that item, so the prompt must not replace it.
  // Without a raycaster the hand counts as empty.
  bool handEmpty = !r || !r->inHandItem();
  if (handEmpty)
    if (PlatformControll* c = Controls()) {
      c->OnNewItemInView();
      c->EnableAbilityButton(0, _interactSprite);
    }
  SetOutline(outline.Get(), true);
  OnLookAtEvent.Raise();
}

void InterectableItem::OnLookExit() {
  if (!isPlayerLooking) return;
  isPlayerLooking = false;
  DisableInteractView();
  OnLookAwayEvent.Raise();
}

void InterectableItem::DisableInteractView() {
  if (PlatformControll* c = Controls()) c->DisableAbilityButton(0);
  SetRing(0);
  SetOutline(outline.Get(), false);
}

void InterectableItem::UpdateInterProgress() {
  // A hold time of zero or less would make the division meaningless, so the ring shows full.
  // Otherwise 2 s of 5 s gives 0.4.
  float ratio = _timeForInteract > 0 ? _currentOpenTime / _timeForInteract : 1.0f;
  SetRing(std::clamp(ratio, 0.0f, 1.0f));
}

// Progress drains at the speed it builds. With a hold time of 5 s, holding for 3 s and releasing
// for 1 s leaves 2 s, so 3 s more are needed.
void InterectableItem::UpdateTimer() {
  float dt = engine::Time::deltaTime();
  if (FirstButtonHeld()) {
    _currentOpenTime += dt;
    UpdateInterProgress();
    if (_currentOpenTime >= _timeForInteract) {
      // Switched off here because OnInteract ends the look, after which OnLookExit returns early
      // and would leave the outline lit.
      SetOutline(outline.Get(), false);
      // Reset before the call, so an override that returns early does not fire again on the next
      // frame.
      ResetTimer();
      OnInteract();
    }
  } else if (_currentOpenTime > 0) {
    _currentOpenTime -= dt;
    if (_currentOpenTime < 0)
      ResetTimer();
    else
      UpdateInterProgress();
  }
}

void InterectableItem::ResetTimer() {
  _currentOpenTime = 0;
  SetRing(0);
}

void InterectableItem::OnInteract() {
  if (!isPlayerLooking) return;
  ResetTimer();
  if (PlatformControll* c = Controls()) c->DisableAbilityButton(0);
  // The look ray calls OnLookEnter only when its target changes, so one look gives at most one
  // use.
  isPlayerLooking = false;
  if (_takeToHandItem && !_inHand) {
    // The old item is dropped first; GiveItemToHand would overwrite the slot and leave that item
    // attached to the camera.
    if (RaycastInteractor* r = raycaster.Get())
      if (InterectableItem* held = r->inHandItem(); held && held != this) held->DropToGround();
    TakeToHand();
  }
  if (!_audioKey.empty())
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(_audioKey);
  OnInteractEvent.Raise();
}

void InterectableItem::TakeToHand() {
  _inHand = true;
  if (RaycastInteractor* r = raycaster.Get()) r->GiveItemToHand(this);
  // With its collider on, the held item could block the look ray from the camera.
  if (myCollider) myCollider->SetEnabled(false);
  if (_rb) _rb->SetIsKinematic(true);
  // Comes after GiveItemToHand, which may end another thing's look and so switch button 0 off.
  ShowInHandAbilities();
}

void InterectableItem::DropToGround() {
  _inHand = false;
  // Detaches the item from the camera before physics takes it over again. The raycaster ignores
  // the call if another item is in the hand.
  if (RaycastInteractor* r = raycaster.Get()) r->RemoveItemFromHand(this);
  if (myCollider) myCollider->SetEnabled(true);
  if (_rb) _rb->SetIsKinematic(false);
  HideInHandAbilities();
}

void InterectableItem::ShowInHandAbilities() {
  PlatformControll* c = Controls();
  if (!c) return;
  c->EnableAbilityButton(0, _firstAbilitySprite);
  if (_abilityCount == ItemAbilityCount::Two) c->EnableAbilityButton(1, _secondAbilitySprite);
  c->OnNewItemInView();
}

void InterectableItem::HideInHandAbilities() {
  PlatformControll* c = Controls();
  if (!c) return;
  c->DisableAbilityButton(0);
  if (_abilityCount == ItemAbilityCount::Two) c->DisableAbilityButton(1);
}

void InterectableItem::SetRaycaster(RaycastInteractor* r) { raycaster = r; }

void InterectableItem::SetTakeToHandItem(bool value) {
  _takeToHandItem = value;
  if (!value) _abilityCount = ItemAbilityCount::One;
}

void InterectableItem::SetSprites(engine::Sprite interact, engine::Sprite first, engine::Sprite second) {
  _interactSprite = std::move(interact);
  _firstAbilitySprite = std::move(first);
  _secondAbilitySprite = std::move(second);
}

// Call SetTakeToHandItem(true) first: Two is stored as One while the thing is not set to be taken.
void InterectableItem::SetAbilityCount(ItemAbilityCount c) {
  _abilityCount = _takeToHandItem ? c : ItemAbilityCount::One;
}

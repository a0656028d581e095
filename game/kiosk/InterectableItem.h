#pragma once
// Base of every usable or carriable thing in the kiosk. The look ray
// (RaycastInteractor) tells a thing when the player's look starts and stops
// resting on it; while looked at, holding ability button 0 fills the progress
// ring and, when full, calls OnInteract once. A thing set to be taken into the
// hand goes to the camera on use and drops back into physics on request.
//
// Derived classes replace a step by adding their condition and, when it holds,
// running the base operation before their own work. Those that override
// Update must call InterectableItem::Update() to keep the hold progress.
#include <string>

#include "engine/core/Event.h"
#include "engine/data/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Outline;
class Collider;
class Rigidbody;
}  // namespace engine

class RaycastInteractor;

// How many ability buttons a held thing shows. Things that are not taken into
// the hand always show one.
enum class ItemAbilityCount { One = 0, Two = 1 };
LO_ENUM_NAMES(ItemAbilityCount, "One", "Two");

class InterectableItem : public engine::Component {
 public:
  // For scene wiring; no game logic subscribes to them.
  engine::Event<> OnLookAtEvent;
  engine::Event<> OnLookAwayEvent;
  engine::Event<> OnInteractEvent;

  void Fields(engine::FieldVisitor& v) override;
  // Finds the outline, collider and rigid body on the same object.
  void Awake() override;
  // The per-frame step: runs the hold progress while looked at.
  void Update() override;

  // Called by the look ray only.
  virtual void OnLookEnter();
  void OnLookExit();
  // Called when the hold completes; does nothing unless looked at.
  virtual void OnInteract();
  virtual void TakeToHand();
  virtual void DropToGround();

  // Hides ability button 0, empties the ring and switches the outline off.
  void DisableInteractView();
  void ShowInHandAbilities();
  void HideInHandAbilities();
  // Sets the progress ring to the hold progress (0..1).
  void UpdateInterProgress();
  // One frame of the hold: builds while button 0 is held, drains otherwise.
  void UpdateTimer();
  void ResetTimer();

  bool inHand() const { return _inHand; }
  bool isLooking() const { return isPlayerLooking; }
  float currentOpenTime() const { return _currentOpenTime; }
  float timeForInteract() const { return _timeForInteract; }
  RaycastInteractor* GetRaycaster() const { return raycaster.Get(); }

  // Reach of the look ray for this thing, in metres.
  float maxInteractDistance = 5;

  // Set in scene data; exposed for code-built scenes and tests.
  void SetRaycaster(RaycastInteractor* r);
  void SetTimeForInteract(float seconds) { _timeForInteract = seconds; }
  void SetTakeToHandItem(bool value);
  void SetAudioKey(std::string key) { _audioKey = std::move(key); }
  void SetSprites(engine::Sprite interact, engine::Sprite first, engine::Sprite second = {});
  void SetAbilityCount(ItemAbilityCount c);

 protected:
  engine::Ref<RaycastInteractor> raycaster;
  bool isPlayerLooking = false;
  engine::Ref<engine::Outline> outline;
  engine::Ref<engine::Collider> myCollider;
  engine::Ref<engine::Rigidbody> _rb;

  engine::Sprite _interactSprite;
  float _timeForInteract = 5;
  bool _takeToHandItem = false;
  std::string _audioKey;
  ItemAbilityCount _abilityCount = ItemAbilityCount::One;
  engine::Sprite _firstAbilitySprite;
  engine::Sprite _secondAbilitySprite;
  float _currentOpenTime = 0;
  bool _inHand = false;
};

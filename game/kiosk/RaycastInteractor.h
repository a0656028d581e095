#pragma once
// The look ray through the centre of the screen and the player's single hand.
// Every frame it finds the usable thing under the ray (only while the hand is
// empty), offers the held item to the receiver under the ray, and notes
// whether the ray rests on the serving window's receiver (named "Window").
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Camera;
}
class InterectableItem;

class RaycastInteractor : public engine::Component {
  LO_COMPONENT(RaycastInteractor)
 public:
  // Raised after an item has been put into the hand.
  engine::Event<> ItemTakeToHandHandler;
  // Raised after the hand has been emptied, by dropping or by a receiver.
  engine::Event<> ItemDropFromHandHandler;

  void Fields(engine::FieldVisitor& v) override;
  void Update() override;

  // Puts the item into the hand, 2 m in front of the camera (TakeToHand calls
  // it).
  void GiveItemToHand(InterectableItem* item);
  // Empties the hand if `item` is the held thing; otherwise does nothing.
  void RemoveItemFromHand(InterectableItem* item);
  // A receiver consumed the held thing: destroys its object and empties the
  // hand.
  void OnItemInHandCollect();
  // Forgets the current thing (its look ends); re-shows a held thing's buttons.
  void ClearCurrentInteractable();

  InterectableItem* currentInteractable() const { return _currentInteractable.Get(); }
  InterectableItem* inHandItem() const { return _inHandItem.Get(); }
  // True in a frame in which the ray rests on the "Window" receiver.
  bool playerLookToWindow() const { return _playerLookToWindow; }

  engine::Camera* camera() const { return _camera.Get(); }
  void SetCamera(engine::Camera* c);

  // Where a held thing floats, in the camera's own frame (-Z is forward).
  engine::Vec3 holdOffset() const { return _holdOffset; }
  void SetHoldOffset(engine::Vec3 o) { _holdOffset = o; }

 private:
  // The camera is taken from the spawned player once and kept.
  void ResolveCamera();

  engine::Ref<engine::Camera> _camera;
  engine::Ref<InterectableItem> _currentInteractable;
  engine::Ref<InterectableItem> _inHandItem;
  bool _playerLookToWindow = false;
  // 2 m straight ahead unless the scene brings it nearer (a small kiosk's walls
  // would swallow a thing held that far out).
  engine::Vec3 _holdOffset{0, 0, -2};
};

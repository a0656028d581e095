#pragma once
// The look ray through the centre of the screen and the player's single hand.
// Every frame it finds the usable thing under the ray (only while the hand is
// empty), offers the held item to the receiver under the ray, and notes
// whether the ray rests on the serving window's receiver (named "Window").
#include "engine/core/Event.h"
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

  // Puts the item into the hand, 2 m in front of the camera (TakeToHand calls it).
  void GiveItemToHand(InterectableItem* item);
  // Empties the hand if `item` is the held thing; otherwise does nothing.
  void RemoveItemFromHand(InterectableItem* item);
  // A receiver consumed the held thing: destroys its object and empties the hand.
  void OnItemInHandCollect();
  // Forgets the current thing (its look ends); re-shows a held thing's buttons.
  void ClearCurrentInteractable();

  InterectableItem* currentInteractable() const { return _currentInteractable.Get(); }
  InterectableItem* inHandItem() const { return _inHandItem.Get(); }
  // True in a frame in which the ray rests on the "Window" receiver.
  bool playerLookToWindow() const { return _playerLookToWindow; }

  engine::Camera* camera() const { return _camera.Get(); }
  void SetCamera(engine::Camera* c) { _camera = c; }

  // How far in front of the camera a held thing floats.
  static constexpr float HOLD_DISTANCE = 2.0f;

 private:
  engine::Ref<engine::Camera> _camera;
  engine::Ref<InterectableItem> _currentInteractable;
  engine::Ref<InterectableItem> _inHandItem;
  bool _playerLookToWindow = false;
};

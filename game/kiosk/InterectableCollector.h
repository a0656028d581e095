#pragma once
// A receiver: it takes an accepted item from the hand as soon as the look ray
// rests on it, and shows the object mapped to the item's key. While the hand
// holds something it would accept, its outline is lit.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Collider;
class Outline;
class SceneObject;
}  // namespace engine
class CollectItem;
class RaycastInteractor;

class InterectableCollector : public engine::Component {
  LO_COMPONENT(InterectableCollector)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // Finds its collider and follows the raycaster's hand.
  void Start() override;
  void OnDestroy() override;

  // Called by the look ray each frame it rests here while the hand holds a
  // carried item. True: the item was taken (the look ray destroys it).
  virtual bool TryCollect(CollectItem* item);
  // Switches the receiver and its collider together (a switched-off receiver
  // cannot even be hit). Not the component's own enabled flag.
  void SetEnabled(bool enabled);
  bool isEnabled() const { return _isEnabled; }
  RaycastInteractor* raycaster() const { return _raycaster.Get(); }
  // Before the first frame only: the hand events are followed from Start.
  void SetRaycaster(RaycastInteractor* r);

  bool Accepts(const std::string& key) const;
  // The view object shown for a key has been shown (false for unknown keys).
  bool IsShowing(const std::string& key) const;

  void OnTakeItemToHand();
  void OnDropItemFromHand();

  // Reach of the look ray for this receiver, in metres.
  float maxInteractDistance = 5;

  // Set in scene data; exposed for code-built scenes and tests.
  void Configure(RaycastInteractor* raycaster, std::vector<std::string> keys,
                 std::map<std::string, engine::Ref<engine::SceneObject>> views, engine::Outline* outline = nullptr);
  const std::map<std::string, engine::Ref<engine::SceneObject>>& views() const { return _collectItemsObjectsViews; }

 protected:
  // Records an accepted key: the log line, the sound, the view object.
  virtual void Collect(const std::string& key);

  std::map<std::string, engine::Ref<engine::SceneObject>> _collectItemsObjectsViews;
  std::vector<std::string> _collectItems;
  engine::Ref<RaycastInteractor> _raycaster;
  engine::Ref<engine::Outline> _outline;
  bool _isEnabled = true;
  engine::Ref<engine::Collider> _collider;

 private:
  void Subscribe();
  void Unsubscribe();
  engine::Ref<RaycastInteractor> _subscribedTo;
  engine::SubscriptionId _takeId = 0, _dropId = 0;
};

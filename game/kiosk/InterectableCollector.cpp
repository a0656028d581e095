/*
 * Implements a receiver that takes carried items by key. Start subscribes to the raycaster's take
 * and drop events, which light and put out the outline. The look ray calls TryCollect, which
 * checks the switch and the key before Collect plays the sound and activates the mapped view. The
 * caller then has to empty the hand, since nothing here destroys the item.
 */
#include "game/kiosk/InterectableCollector.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/render/Outline.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/shell/PlatformControll.h"

LO_REGISTER_COMPONENT(InterectableCollector);

namespace {
constexpr const char* LOG_TAG = "Kiosk";
constexpr const char* COLLECT_SOUND = "Click3";
}  // namespace

void InterectableCollector::Fields(engine::FieldVisitor& v) {
  v("_collectItemsObjectsViews", _collectItemsObjectsViews);
  v("_collectItems", _collectItems);
  v("_raycaster", _raycaster);
  v("_outline", _outline);
  v("_isEnabled", _isEnabled);
  v("maxInteractDistance", maxInteractDistance);
}

// Call it before Start, which checks the keys against the views and subscribes to the raycaster
// given here.
void InterectableCollector::Configure(RaycastInteractor* raycaster, std::vector<std::string> keys,
                                      std::map<std::string, engine::Ref<engine::SceneObject>> views,
                                      engine::Outline* outline) {
  _raycaster = raycaster;
  _collectItems = std::move(keys);
  _collectItemsObjectsViews = std::move(views);
  _outline = outline;
}

void InterectableCollector::SetRaycaster(RaycastInteractor* r) { _raycaster = r; }

void InterectableCollector::Start() {
  _collider = gameObject().GetComponent<engine::Collider>();
  // Every accepted key needs something to show; without it the sale could
  // never be seen or handed over.
  for (const std::string& key : _collectItems)
    if (!_collectItemsObjectsViews.count(key) || !_collectItemsObjectsViews.at(key))
      engine::Log::Error(LOG_TAG, "receiver \"" + name() + "\" accepts \"" + key + "\" but has no view object for it");
  if (_collider) _collider->SetEnabled(_isEnabled);
  Subscribe();
}

void InterectableCollector::OnDestroy() { Unsubscribe(); }

void InterectableCollector::Subscribe() {
  RaycastInteractor* r = _raycaster.Get();
  if (!r) return;
  // Remembered separately so that Unsubscribe addresses the raycaster that issued the ids, even if
  // _raycaster has been changed since.
  _subscribedTo = r;
  _takeId = r->ItemTakeToHandHandler.Subscribe([this] { OnTakeItemToHand(); });
  _dropId = r->ItemDropFromHandHandler.Subscribe([this] { OnDropItemFromHand(); });
}

void InterectableCollector::Unsubscribe() {
  if (RaycastInteractor* r = _subscribedTo.Get()) {
    r->ItemTakeToHandHandler.Unsubscribe(_takeId);
    r->ItemDropFromHandHandler.Unsubscribe(_dropId);
  }
  _subscribedTo.Reset();
}

bool InterectableCollector::Accepts(const std::string& key) const {
  return std::find(_collectItems.begin(), _collectItems.end(), key) != _collectItems.end();
}

bool InterectableCollector::IsShowing(const std::string& key) const {
  auto it = _collectItemsObjectsViews.find(key);
  // A key without an entry, or with a null view, counts as not showing.
  return it != _collectItemsObjectsViews.end() && it->second && it->second->activeSelf();
}

void InterectableCollector::OnTakeItemToHand() {
  if (!_isEnabled) return;
  RaycastInteractor* r = _raycaster.Get();
  // The raycaster stores the new item before it raises the take event, so this is the item just
  // taken.
  InterectableItem* held = r ? r->inHandItem() : nullptr;
  auto* item = held ? held->gameObject().GetComponent<CollectItem>() : nullptr;
  if (item && Accepts(item->key()))
    if (engine::Outline* o = _outline.Get()) o->engine::Component::SetEnabled(true);
}

void InterectableCollector::OnDropItemFromHand() {
  // The receiver's own switch is not tested here. A board that completes switches itself off
  // before the hand is emptied, and its lit outline must still go out.
  if (engine::Outline* o = _outline.Get(); o && o->enabled()) o->engine::Component::SetEnabled(false);
}

bool InterectableCollector::TryCollect(CollectItem* item) {
  if (!_isEnabled || !item || !Accepts(item->key())) return false;
  // Done while the item still exists; on true the look ray destroys it.
  item->HideInHandAbilities();
  Collect(item->key());
  return true;
}

void InterectableCollector::Collect(const std::string& key) {
  engine::Log::Message(LOG_TAG, "Засчитан " + key);
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(COLLECT_SOUND);
  auto it = _collectItemsObjectsViews.find(key);
  // A key with no view is still collected: the sound plays and the item is used up, but nothing
  // appears.
  if (it != _collectItemsObjectsViews.end() && it->second) it->second->SetActive(true);
}

void InterectableCollector::SetEnabled(bool enabled) {
  // May run before Start has looked up the collider. The flag is stored below as well, so Start
  // applies the same state.
  if (!_collider) _collider = gameObject().GetComponent<engine::Collider>();
  if (_collider) _collider->engine::Component::SetEnabled(enabled);
  _isEnabled = enabled;
}

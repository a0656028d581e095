/*
 * Hands out items from a stock. A completed hold runs the base interaction, instantiates the
 * template, puts the new item into the hand and, for a limited stock, lowers the count. Refills
 * raise the count again, up to the capacity that Start derives from the initial count.
 */
#include "game/kiosk/CollectItemsSpawner.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Outline.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/kiosk/CollectItem.h"

LO_REGISTER_COMPONENT(CollectItemsSpawner);

void CollectItemsSpawner::Fields(engine::FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_itemTemplate", _itemTemplate);
  v("_isUnlimit", _isUnlimit);
  v("_arrowCanvas", _arrowCanvas);
  v("_count", _count);
  v("_fullItemsVizualizeObject", _fullItemsVizualizeObject);
}

// A count of 5 gives capacity 5. A count of 0 gives capacity 3 but leaves the stock itself at 0,
// so a limited one starts empty.
void CollectItemsSpawner::Start() { _startCount = _count == 0 ? DEFAULT_CAPACITY : _count; }

void CollectItemsSpawner::SetStock(engine::TemplateRef itemTemplate, bool isUnlimit, int count,
                                   engine::SceneObject* fullItemsVizualizeObject) {
  _itemTemplate = std::move(itemTemplate);
  _isUnlimit = isUnlimit;
  _count = count;
  _fullItemsVizualizeObject = fullItemsVizualizeObject;
}

void CollectItemsSpawner::OnInteract() {
  // Tested before the base call, which clears this flag; afterwards it could no longer tell a
  // valid use.
  if (!isPlayerLooking) return;
  InterectableItem::OnInteract();
  if (_count <= 0 && !_isUnlimit) return;

  engine::SceneObject* made = engine::SceneLoader::Instantiate(_itemTemplate, transform().position(),
                                                               transform().rotation(), *gameObject().scene());
  CollectItem* item = made ? made->GetComponent<CollectItem>() : nullptr;
  if (!item) {
    // Bad data: the stock cannot hand out something that cannot be carried.
    engine::Log::Error(
        "Kiosk", "stock \"" + name() + "\": template " + _itemTemplate.path + " has no CollectItem on its root object");
    if (made) engine::SceneObject::Destroy(made);
    return;
  }
  // Must precede TakeToHand, which reaches the hand through this reference.
  item->GiveRaycaster(raycaster.Get());
  item->TakeToHand();
  _lastItem = item;

  if (_lesson.lessonIsPlay()) _lesson.End(_arrowCanvas.Get());
  if (_isUnlimit) return;
  --_count;
  if (_count == 0)
    if (engine::SceneObject* full = _fullItemsVizualizeObject.Get()) full->SetActive(false);
}

void CollectItemsSpawner::AddCollectItem(int addValue) {
  if (_count == 0)
    if (engine::SceneObject* full = _fullItemsVizualizeObject.Get()) full->SetActive(true);
  // Never below empty: a negative count would swallow later refills.
  _count = std::max(0, std::min(_startCount, _count + addValue));
}

void CollectItemsSpawner::ShowLesson() { _lesson.Show(_arrowCanvas.Get(), outline.Get()); }

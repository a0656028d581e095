/*
 * Gates the look and the use of a refill point on IsEnable, and hands _addItemsCount to the linked
 * stock on each accepted use.
 */
#include "game/kiosk/ReplenishmentIngredients.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/kiosk/CollectItemsSpawner.h"

LO_REGISTER_COMPONENT(ReplenishmentIngredients);

void ReplenishmentIngredients::Fields(engine::FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("IsEnable", IsEnable);
  v("_collectItemSpawner", _collectItemSpawner);
  v("_addItemsCount", _addItemsCount);
}

void ReplenishmentIngredients::OnLookEnter() {
  if (IsEnable) InterectableItem::OnLookEnter();
}

void ReplenishmentIngredients::OnInteract() {
  if (!IsEnable || !isPlayerLooking) return;
  InterectableItem::OnInteract();
  // Without a linked stock the use still runs the base interaction and adds nothing.
  if (CollectItemsSpawner* stock = _collectItemSpawner.Get()) stock->AddCollectItem(_addItemsCount);
}

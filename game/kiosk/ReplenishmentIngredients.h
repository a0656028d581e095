#pragma once
// A refill point: while enabled, a completed use adds a batch of items to
// its stock (never beyond the stock's capacity).
#include "game/kiosk/InterectableItem.h"

class CollectItemsSpawner;

class ReplenishmentIngredients : public InterectableItem {
  LO_COMPONENT(ReplenishmentIngredients)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnLookEnter() override;
  void OnInteract() override;

  // The refill point can be looked at and used.
  bool IsEnable = true;

  CollectItemsSpawner* collectItemSpawner() const { return _collectItemSpawner.Get(); }
  // Set in scene data; exposed for code-built scenes and tests.
  void SetStock(CollectItemsSpawner* stock, int addItemsCount) {
    _collectItemSpawner = stock;
    _addItemsCount = addItemsCount;
  }

 protected:
  engine::Ref<CollectItemsSpawner> _collectItemSpawner;
  int _addItemsCount = 5;
};

#pragma once
// One carriable item (a lavash, an ingredient, a drink), known by its key.
// While held, a press of ability button 0 drops it where it is; a dropped
// item falls, lands and can be taken again by looking at it and holding.
#include <string>

#include "game/kiosk/InterectableItem.h"

class CollectItem : public InterectableItem {
  LO_COMPONENT(CollectItem)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Update() override;

  const std::string& key() const { return _key; }
  void SetKey(std::string k) { _key = std::move(k); }
  void GiveRaycaster(RaycastInteractor* r) { SetRaycaster(r); }

 private:
  std::string _key;
};

/*
 * Gives a carried item its key and its drop control: each frame runs the base hold progress first,
 * then a button press drops the item if held.
 */
#include "game/kiosk/CollectItem.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/shell/PlatformControll.h"

LO_REGISTER_COMPONENT(CollectItem);

void CollectItem::Fields(engine::FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_key", _key);
}

void CollectItem::Update() {
  InterectableItem::Update();
  if (!inHand()) return;
  PlatformControll* c = PlatformControll::Instance();
  IMovementInput* in = c ? c->movementInput() : nullptr;
  if (in && in->ReadFirstAttackButton()) DropToGround();
}

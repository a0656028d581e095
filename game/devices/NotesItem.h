#pragma once
// A note pinned in the kiosk: using it opens its text panel.
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"

class HideShow;

class NotesItem : public InterectableItem {
  LO_COMPONENT(NotesItem)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnInteract() override;

 private:
  engine::Ref<HideShow> _notes;
};

/*
 * Interacting while looking at the note shows its panel; the close button, subscribed in Start and
 * released in OnDestroy, hides it. A missing panel is logged on use, while a missing button is
 * simply skipped.
 */
#include "game/devices/NotesItem.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/ui/HideShow.h"

LO_REGISTER_COMPONENT(NotesItem);

void NotesItem::Fields(engine::FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_notes", _notes);
  v("_closeButton", _closeButton);
}

void NotesItem::Start() {
  if (engine::Button* b = _closeButton.Get())
    _closeSub = b->onClick.Subscribe([this] {
      // The panel may be gone or already hidden when the click arrives, so both are checked at
      // click time.
      if (HideShow* panel = _notes.Get(); panel && panel->isShow()) panel->Hide();
    });
}

void NotesItem::OnDestroy() {
  if (engine::Button* b = _closeButton.Get()) b->onClick.Unsubscribe(_closeSub);
}

void NotesItem::OnInteract() {
  if (!isPlayerLooking) return;
  InterectableItem::OnInteract();
  if (HideShow* panel = _notes.Get())
    panel->Show();
  else
    engine::Log::Error("NotesItem", "on \"" + gameObject().name + "\": no _notes panel to show");
}

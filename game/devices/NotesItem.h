#pragma once
// A note pinned in the kiosk: using it opens its text panel; the panel's
// close button (if set) hides it again.
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"

namespace engine {
class Button;
}
class HideShow;

class NotesItem : public InterectableItem {
  LO_COMPONENT(NotesItem)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;
  void OnInteract() override;

 private:
  engine::Ref<HideShow> _notes;
  engine::Ref<engine::Button> _closeButton;
  engine::SubscriptionId _closeSub = 0;
};

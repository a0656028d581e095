/*
 * Links a button's click to the panel's Hide from Start until OnDestroy.
 */
#include "game/ui/HideOnClick.h"

#include "engine/data/Fields.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/ui/HideShow.h"

LO_REGISTER_COMPONENT(HideOnClick);

void HideOnClick::Fields(engine::FieldVisitor& v) {
  v("_button", _button);
  v("_panel", _panel);
}

void HideOnClick::Start() {
  engine::Button* b = _button.Get();
  if (!b || !_panel) {
    engine::Log::Error("HideOnClick", "on \"" + gameObject().name + "\": _button or _panel is not set");
    return;
  }
  _clickSub = b->onClick.Subscribe([this] {
    // The panel is resolved again at each click, as it may be gone by then. One already hiding is
    // left alone, so its fade does not restart.
    if (HideShow* panel = _panel.Get(); panel && panel->isShow()) panel->Hide();
  });
}

void HideOnClick::OnDestroy() {
  if (engine::Button* b = _button.Get()) b->onClick.Unsubscribe(_clickSub);
}

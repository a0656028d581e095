/*
 * Pointer events switch a plain hold flag that others poll, while Start fills in the HideShow
 * reference if none was set.
 */
#include "game/player/HoldButton.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

LO_REGISTER_COMPONENT(HoldButton);

void HoldButton::Fields(engine::FieldVisitor& v) { v("hideShow", _hideShow); }

void HoldButton::Start() { Init(); }

void HoldButton::Init() {
  if (!_hideShow) _hideShow = gameObject().GetComponent<HideShow>();
}

void HoldButton::OnPointerDown(const engine::PointerEventData&) { isHolding = true; }

void HoldButton::OnPointerUp(const engine::PointerEventData&) { isHolding = false; }

// Sliding back on does not resume the hold; it takes a new press.
void HoldButton::OnPointerExit(const engine::PointerEventData&) { isHolding = false; }

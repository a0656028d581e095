/*
 * Turns pointer callbacks into button events. Press, release, enter and exit go through Selectable
 * first; clicks, from the pointer or from code, depend only on IsInteractable().
 */
#include "engine/ui/Button.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(Button);

void Button::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (_pressed) onPointerDown.Raise();
}

void Button::OnPointerUp(const PointerEventData& e) {
  // Every reported press gets its release, even if the button was locked meanwhile.
  bool wasPressed = _pressed;
  // The release is judged by the copy taken before this call, so whatever the base does to
  // _pressed cannot suppress the event.
  Selectable::OnPointerUp(e);
  if (wasPressed) onPointerUp.Raise();
}

void Button::OnPointerEnter(const PointerEventData& e) {
  Selectable::OnPointerEnter(e);
  if (IsInteractable()) onPointerEnter.Raise();
}

void Button::OnPointerExit(const PointerEventData& e) {
  Selectable::OnPointerExit(e);
  if (IsInteractable()) onPointerExit.Raise();
}

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Raise();
}

void Button::Click() {
  if (IsInteractable()) onClick.Raise();
}

}  // namespace engine

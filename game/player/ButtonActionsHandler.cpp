/*
 * Reports a press and then a single release for it: _clicked goes up on the press, and whichever
 * of release, exit or disable comes first clears it and raises PointerUpHandler.
 */
#include "game/player/ButtonActionsHandler.h"

#include "engine/scene/ComponentRegistry.h"

LO_REGISTER_COMPONENT(ButtonActionsHandler);

void ButtonActionsHandler::OnPointerDown(const engine::PointerEventData& e) {
  _clicked = true;
  Button::OnPointerDown(e);
  PointerDownHandler.Raise();
}

void ButtonActionsHandler::OnPointerUp(const engine::PointerEventData& e) { Release(e); }

void ButtonActionsHandler::OnPointerExit(const engine::PointerEventData& e) { Release(e); }

void ButtonActionsHandler::Release(const engine::PointerEventData& e) {
  // An exit followed by the finger lifting arrives here twice; the first one counts.
  if (!_clicked) return;
  _clicked = false;
  Button::OnPointerUp(e);
  PointerUpHandler.Raise();
}

void ButtonActionsHandler::OnDisable() {
  Button::OnDisable();
  if (!_clicked) return;
  _clicked = false;
  PointerUpHandler.Raise();
}

/*
 * Ties controller navigation and the free cursor to the object's active state, with _requested
 * pairing each cursor request with one release.
 */
#include "game/shell/FreeCursorWhileShown.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/MouseDisableButton.h"

LO_REGISTER_COMPONENT(FreeCursorWhileShown);

void FreeCursorWhileShown::OnEnable() {
  // The same windows are the ones a game controller works.
  if (auto* ui = engine::UiSystem::Current()) ui->navigation().PushWindow(gameObject());
  if (_requested) return;
  _requested = true;
  MouseDisableButton::RequestFreeCursor();
}

void FreeCursorWhileShown::OnDisable() {
  if (auto* ui = engine::UiSystem::Current()) ui->navigation().RemoveWindow(gameObject());
  // Without a request of its own outstanding, this window has nothing to release.
  if (!_requested) return;
  _requested = false;
  MouseDisableButton::ReleaseFreeCursor();
}

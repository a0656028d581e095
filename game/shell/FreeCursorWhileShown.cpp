#include "game/shell/FreeCursorWhileShown.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/shell/MouseDisableButton.h"

LO_REGISTER_COMPONENT(FreeCursorWhileShown);

void FreeCursorWhileShown::OnEnable() {
  if (_requested) return;
  _requested = true;
  MouseDisableButton::RequestFreeCursor();
}

void FreeCursorWhileShown::OnDisable() {
  if (!_requested) return;
  _requested = false;
  MouseDisableButton::ReleaseFreeCursor();
}

/*
 * Polls the input each frame and acts only when the pad comes into or goes out of use, swapping
 * the badge and letter and later restoring them.
 */
#include "game/ui/GamepadButtonHint.h"

#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

LO_REGISTER_COMPONENT(GamepadButtonHint);

using namespace engine;

void GamepadButtonHint::Fields(FieldVisitor& v) {
  v("_badge", _badge);
  v("_letter", _letter);
  v("_padLetter", _padLetter);
}

void GamepadButtonHint::LateUpdate() {
  const bool pad = Engine::Get().input().gamepadInUse();
  if (pad == _showingPad) return;
  _showingPad = pad;
  if (pad) {
    // Saved before the overwrite below; reading them afterwards would store the pad's own look.
    _badgeWasActive = _badge && _badge->activeSelf();
    _keyLetter = _letter ? _letter->text() : "";
    if (_badge) _badge->SetActive(true);
    if (_letter) _letter->SetText(_padLetter);
  } else {
    if (_badge) _badge->SetActive(_badgeWasActive);
    if (_letter) _letter->SetText(_keyLetter);
  }
}

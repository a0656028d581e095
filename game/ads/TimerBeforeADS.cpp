/*
 * Shows a countdown text once a second after a short delay, and hides its view on request.
 */
#include "game/ads/TimerBeforeADS.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "game/ui/HideShow.h"

LO_REGISTER_COMPONENT(TimerBeforeADS);

using namespace engine;

void TimerBeforeADS::Fields(FieldVisitor& v) {
  v("_text", _text);
  v("_hideShow", _hideShow);
}

Sequence TimerBeforeADS::LaunchTimerBeforeADS(int remaining) {
  co_await Wait(2);
  if (!_hideShow || !_text) {
    Log::Error("TimerBeforeADS", "'" + name() + "' needs its _text and _hideShow to count down");
    co_return;
  }
  _hideShow->Show();
  // With remaining = 3 the text reads 3, 2, 1 at 2, 3 and 4 seconds after the launch, and 0 at 5.
  // A start of zero or less goes straight to 0.
  while (remaining > 0) {
    _text->SetText(PREFIX + std::to_string(remaining));
    remaining -= 1;
    co_await Wait(1);
    // The text can be destroyed during the wait, so the reference is checked again before its next
    // use.
    if (!_text) co_return;
  }
  _text->SetText(std::string(PREFIX) + "0");
}

void TimerBeforeADS::DisableTimer() {
  if (HideShow* view = _hideShow.Get(); view && view->isShow()) view->Hide();
}

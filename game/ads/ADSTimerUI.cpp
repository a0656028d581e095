/*
 * Shows a label with a falling number in real time, then hides it again. StartTimerBeforeADS is a
 * sequence: it switches on the canvas and the view, rewrites the text and hands control back for a
 * second between numbers.
 */
#include "game/ads/ADSTimerUI.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "game/ui/HideShow.h"

LO_REGISTER_COMPONENT(ADSTimerUI);

using namespace engine;

void ADSTimerUI::Fields(FieldVisitor& v) {
  v("_hideAndShow", _hideAndShow);
  v("_localizeKey", _localizeKey);
  v("_localizeName", _localizeName);
  v("_canvas", _canvas);
}

Sequence ADSTimerUI::StartTimerBeforeADS(int seconds) {
  if (!_hideAndShow || !_localizeKey || !_canvas) {
    Log::Error("ADSTimerUI", "'" + name() + "' needs its _hideAndShow, _localizeKey and _canvas");
    co_return;
  }
  _canvas->SetEnabled(true);
  _hideAndShow->Show();
  // With 3 the label reads 3, 2 and 1 for a second each. 0 is not written: a start value of 0 or
  // less goes straight on to Hide.
  while (seconds > 0) {
    // The label is written here with its number; the key's own refresh would drop it.
    _localizeKey->SetEnabled(false);
    if (Text* text = _localizeKey->gameObject().GetComponent<Text>())
      text->SetText(Engine::Get().GetSubsystem<Localization>().Translate(_localizeName) + " " +
                    std::to_string(seconds));
    co_await WaitRealtime(1);
    // The view may have gone during the wait, and Hide below needs it.
    if (!_hideAndShow) co_return;
    seconds -= 1;
  }
  _hideAndShow->Hide();
  if (_canvas) _canvas->SetEnabled(false);
}

/*
 * Ties one button to one entry of ComfortSettings. A click runs Choose, which only writes to the
 * settings; the repaint comes back through the Changed subscription, so options sharing a setting
 * also follow. Refresh paints from IsCurrent, which reads the settings afresh, so no copy of the
 * state is kept here.
 */
#include "game/ui/ComfortOption.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "game/audio/AudioManager.h"
#include "game/shell/ComfortSettings.h"

LO_REGISTER_COMPONENT(ComfortOption);

using namespace engine;

namespace {
const Color CURRENT_COLOR{0.62f, 0.36f, 0.16f, 0.95f};
const Color OTHER_COLOR{0.22f, 0.18f, 0.15f, 0.95f};
constexpr const char* CLICK_SOUND = "Click3";
}  // namespace

void ComfortOption::Fields(FieldVisitor& v) {
  v("_setting", _setting);
  v("_value", _value);
  v("_button", _button);
  v("_image", _image);
  v("_state", _state);
  // Checked only while reading, so a misspelt name fails at load. Choose and IsCurrent depend on
  // this, since both treat a name that is none of the three flags as a text size.
  if (v.reading() && _setting != ComfortSettings::REDUCE_FLASHING_KEY && _setting != ComfortSettings::CAPTIONS_KEY &&
      _setting != ComfortSettings::INVERT_LOOK_KEY && _setting != ComfortSettings::TEXT_SCALE_KEY)
    v.context().Fail("_setting must be ReduceFlashing, Captions, InvertLook or TextScale, not \"" + _setting + "\"");
}

void ComfortOption::Start() {
  if (!_button) _button = gameObject().GetComponent<Button>();
  if (!_image) _image = gameObject().GetComponent<Image>();
  if (_button)
    _clickSub = _button->onClick.Subscribe([this] { Choose(); });
  else
    Log::Error("ComfortOption", "'" + gameObject().name + "' has no button to choose with");
  _changedSub = ComfortSettings::Get().Changed.Subscribe([this] { Refresh(); });
  Refresh();
}

void ComfortOption::OnDestroy() {
  if (_button) _button->onClick.Unsubscribe(_clickSub);
  // Looked up with a null check, so a teardown that finds no settings skips the unsubscribe.
  if (ComfortSettings* s = Engine::Get().FindSubsystem<ComfortSettings>()) s->Changed.Unsubscribe(_changedSub);
}

bool ComfortOption::IsCurrent() const {
  const ComfortSettings& s = ComfortSettings::Get();
  if (_setting == ComfortSettings::REDUCE_FLASHING_KEY) return s.reduceFlashing();
  if (_setting == ComfortSettings::CAPTIONS_KEY) return s.captions();
  if (_setting == ComfortSettings::INVERT_LOOK_KEY) return s.invertLook();
  // Sizes are floats, so they match within 0.01: with _value 1.25, a scale of 1.255 is current and
  // 1.3 is not.
  return std::fabs(s.textScale() - _value) < 0.01f;
}

void ComfortOption::Choose() {
  ComfortSettings& s = ComfortSettings::Get();
  // The opposite of the present state, for flags only; a text size writes _value even when it is
  // already current.
  const bool on = !IsCurrent();
  if (_setting == ComfortSettings::REDUCE_FLASHING_KEY)
    s.SetReduceFlashing(on);
  else if (_setting == ComfortSettings::CAPTIONS_KEY)
    s.SetCaptions(on);
  else if (_setting == ComfortSettings::INVERT_LOOK_KEY)
    s.SetInvertLook(on);
  else
    s.SetTextScale(_value);
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(CLICK_SOUND);
}

void ComfortOption::Refresh() {
  const bool current = IsCurrent();
  if (_image) _image->SetColor(current ? CURRENT_COLOR : OTHER_COLOR);
  if (_state) _state->SetKey(current ? "Settings.On" : "Settings.Off");
}

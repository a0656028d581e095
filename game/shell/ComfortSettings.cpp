/*
 * Keeps the comfort settings in step between memory, the preferences and the engine-wide text
 * scale and grain switches. Get creates the subsystem and loads it once; Load checks each stored
 * value and falls back or snaps with a warning. The setters update the field, the preference and
 * any engine switch before raising Changed, so a handler that reads the settings back sees the new
 * state.
 */
#include "game/shell/ComfortSettings.h"

#include <cmath>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"
#include "engine/render/ScreenEffect.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {
constexpr const char* TAG = "ComfortSettings";

Preferences& Prefs() { return Engine::Get().GetSubsystem<Preferences>(); }

// The strict comparison keeps the earlier, smaller size on a tie: 1.125 is 0.125 from both 1.0 and
// 1.25 and gives 1.0.
float NearestTextScale(float value) {
  float best = ComfortSettings::TEXT_SCALES[0];
  for (float s : ComfortSettings::TEXT_SCALES)
    if (std::fabs(s - value) < std::fabs(best - value)) best = s;
  return best;
}
}  // namespace

ComfortSettings& ComfortSettings::Get() {
  Engine& engine = Engine::Get();
  // Looked up first because only a newly created instance needs Load; calling it each time would
  // reread the preferences and raise Changed on every access.
  if (ComfortSettings* s = engine.FindSubsystem<ComfortSettings>()) return *s;
  ComfortSettings& s = engine.GetSubsystem<ComfortSettings>();
  s.Load();
  return s;
}

// The text size is a process-wide setting of the interface; the next engine
// starts from the normal size until its own settings are read.
ComfortSettings::~ComfortSettings() {
  Text::SetGlobalScale(1.0f);
  ScreenEffect::SetSteadyGrain(false);
}

bool ComfortSettings::ReadFlag(const char* key, bool fallback) {
  Preferences& prefs = Prefs();
  // An absent key is normal and falls back silently; only a key with an unexpected value earns the
  // warning below.
  if (!prefs.HasKey(key)) return fallback;
  std::string text = prefs.GetString(key, "?");
  if (text == "1") return true;
  if (text == "0") return false;
  Log::Warning(TAG, std::string("stored \"") + key + "\" is neither \"0\" nor \"1\": \"" + text + "\"; it stays " +
                        (fallback ? "on" : "off"));
  return fallback;
}

void ComfortSettings::Load() {
  _reduceFlashing = ReadFlag(REDUCE_FLASHING_KEY, false);
  _captions = ReadFlag(CAPTIONS_KEY, false);
  _invertLook = ReadFlag(INVERT_LOOK_KEY, false);
  _textScale = 1.0f;
  Preferences& prefs = Prefs();
  if (prefs.HasKey(TEXT_SCALE_KEY)) {
    std::optional<float> stored = prefs.FindFloat(TEXT_SCALE_KEY);
    // A NaN has to be caught here: its comparisons are all false, so it would come out as 1.0 with
    // no warning.
    if (!stored || !std::isfinite(*stored)) {
      Log::Warning(TAG, std::string("stored \"") + TEXT_SCALE_KEY + "\" is not a number; the text keeps its normal size");
    } else {
      _textScale = NearestTextScale(*stored);
      // A stored 1.3 becomes 1.25, and the 0.05 difference is reported. The preference itself is
      // not rewritten.
      if (std::fabs(_textScale - *stored) > 0.001f)
        Log::Warning(TAG, std::string("stored \"") + TEXT_SCALE_KEY + "\" " + std::to_string(*stored) +
                              " is not one of the offered sizes; using " + std::to_string(_textScale));
    }
  }
  Text::SetGlobalScale(_textScale);
  ScreenEffect::SetSteadyGrain(_reduceFlashing);
  Changed.Raise();
}

void ComfortSettings::SetFlag(const char* key, bool& field, bool on) {
  field = on;
  Prefs().SetString(key, on ? "1" : "0");
  Changed.Raise();
}

void ComfortSettings::SetReduceFlashing(bool on) {
  // Applied before SetFlag, which raises Changed.
  ScreenEffect::SetSteadyGrain(on);
  SetFlag(REDUCE_FLASHING_KEY, _reduceFlashing, on);
}
void ComfortSettings::SetCaptions(bool on) { SetFlag(CAPTIONS_KEY, _captions, on); }
void ComfortSettings::SetInvertLook(bool on) { SetFlag(INVERT_LOOK_KEY, _invertLook, on); }

void ComfortSettings::SetTextScale(float scale) {
  // Snapped before storing, so this setter writes only offered sizes.
  _textScale = NearestTextScale(scale);
  Prefs().SetFloat(TEXT_SCALE_KEY, _textScale);
  Text::SetGlobalScale(_textScale);
  Changed.Raise();
}

// Read before the first scene, so no interface hook has to create it mid-frame.
LO_BEFORE_FIRST_SCENE(ComfortSettings, [] { ComfortSettings::Get(); });

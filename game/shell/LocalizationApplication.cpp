/*
 * Decides which language the game uses and keeps the preference and the text table in agreement.
 * Awake loads the table early for the first texts; DefineLocalization later loads it again and
 * applies the stored language, or maps the device's language when none is stored. SetLocalization
 * is the path that writes a choice, and GetLocalization reads it back.
 */
#include "game/shell/LocalizationApplication.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/data/Preferences.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

LO_REGISTER_COMPONENT(LocalizationApplication);

namespace {
constexpr const char* TAG = "LocalizationApplication";
constexpr const char* LANG_KEY = "Lang";
}  // namespace

void LocalizationApplication::Fields(FieldVisitor& v) { v("_tablePath", _tablePath); }

void LocalizationApplication::Awake() {
  if (!TryRegister(this)) {
    // Passes the component rather than its scene object, unlike the other single-instance classes
    // here.
    SceneObject::Destroy(this);
    return;
  }
  // Texts shown before the language is settled (the loading view) read the
  // table's default language rather than their raw keys.
  Localization& table = Engine::Get().GetSubsystem<Localization>();
  if (!table.IsLoaded()) try {
      table.Load(_tablePath);
    } catch (const LocalizationError& e) {
      Log::Error(TAG, e.what());
    }
}

void LocalizationApplication::OnDestroy() { Unregister(this); }

std::string LocalizationApplication::MapSystemLanguage(const std::string& systemLanguage) {
  // Ukrainian and Belarusian devices get Russian; a language with no case here ends up as English.
  if (systemLanguage == "Russian" || systemLanguage == "Ukrainian" || systemLanguage == "Belarusian") return RU;
  if (systemLanguage == "German") return DE;
  if (systemLanguage == "Spanish") return ES;
  if (systemLanguage == "Turkish") return TR;
  return EN;
}

void LocalizationApplication::DefineLocalization() {
  Localization& table = Engine::Get().GetSubsystem<Localization>();
  try {
    table.Load(_tablePath);
  } catch (const LocalizationError& e) {
    // The game still runs (texts show their keys); the language is settled anyway.
    Log::Error(TAG, e.what());
  }
  Preferences& prefs = Engine::Get().GetSubsystem<Preferences>();
  std::string stored = prefs.GetString(LANG_KEY);
  // A stored choice outranks the device. On a first run SetLocalization below stores the mapped
  // language, so later runs take this branch even if the device language changes.
  if (!stored.empty()) {
    table.SetLanguage(stored);
    return;
  }
  const std::string& device = Engine::Get().GetSubsystem<PlatformServices>().systemLanguage();
  SetLocalization(MapSystemLanguage(device));
}

void LocalizationApplication::SetLocalization(const std::string& localization) {
  // Tested before anything is written, so an unknown name changes neither the preference nor the
  // table.
  if (!Localization::IsLanguage(localization)) {
    Log::Warning(TAG, "unknown language \"" + localization + "\" not applied");
    return;
  }
  Engine::Get().GetSubsystem<Preferences>().SetString(LANG_KEY, localization);
  Engine::Get().GetSubsystem<Localization>().SetLanguage(localization);
}

std::string LocalizationApplication::GetLocalization() const {
  std::string stored = Engine::Get().GetSubsystem<Preferences>().GetString(LANG_KEY);
  // Nothing is stored until the language has been settled, so earlier callers get English.
  return stored.empty() ? EN : stored;
}

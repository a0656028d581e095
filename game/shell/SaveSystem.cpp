#include "game/shell/SaveSystem.h"

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

LO_REGISTER_COMPONENT(SaveSystem);

namespace {
constexpr const char* TAG = "SaveSystem";

Preferences& Prefs() { return Engine::Get().GetSubsystem<Preferences>(); }

// A free preferences key "Saves.corrupt-<UTC>" for a text that cannot be read.
std::string CorruptKey() {
  std::string base = std::string(SaveSystem::SAVES_KEY) + ".corrupt-" + UtcTimestamp();
  std::string key = base;
  for (int i = 2; Prefs().HasKey(key); ++i) key = base + "-" + std::to_string(i);
  return key;
}
}  // namespace

void SaveSystem::Awake() {
  if (!TryRegister(this)) SceneObject::Destroy(&gameObject());
  Load();
}

void SaveSystem::OnDestroy() { Unregister(this); }

void SaveSystem::Load() {
  _saves = nlohmann::ordered_json::object();
  Preferences& prefs = Prefs();
  if (!prefs.HasKey(SAVES_KEY)) return;

  std::optional<std::string> text = prefs.FindString(SAVES_KEY);
  std::string problem;
  if (!text) {
    problem = "it is a number, not a text";
  } else if (text->empty()) {
    return;  // an empty stored text counts as missing
  } else {
    try {
      auto parsed = nlohmann::ordered_json::parse(*text);
      if (!parsed.is_object()) {
        problem = "it is not a JSON object";
      } else {
        for (auto it = parsed.begin(); it != parsed.end(); ++it)
          if (!it->is_string()) {
            problem = "the member \"" + it.key() + "\" is not a text";
            break;
          }
      }
      if (problem.empty()) {
        _saves = std::move(parsed);
        return;
      }
    } catch (const nlohmann::json::exception& e) {
      problem = std::string("it is not valid JSON (") + e.what() + ")";
    }
  }

  // Keep the unreadable value beside, so nothing is lost, and start empty.
  std::string aside = CorruptKey();
  if (text)
    prefs.SetString(aside, *text);
  else
    prefs.SetFloat(aside, prefs.GetFloat(SAVES_KEY));
  prefs.DeleteKey(SAVES_KEY);
  Log::Warning(TAG, std::string("the saved progress under \"") + SAVES_KEY + "\" cannot be read (" + problem +
                        "); kept as \"" + aside + "\", starting from empty saves");
}

std::string SaveSystem::GiveInfo(const std::string& infoKey, const std::string& defaultValue) const {
  auto it = _saves.find(infoKey);
  if (it == _saves.end()) return defaultValue;
  const std::string& value = it->get_ref<const std::string&>();
  return value.empty() ? defaultValue : value;
}

void SaveSystem::SaveInfo(const std::string& infoKey, const std::string& infoValue) {
  _saves[infoKey] = infoValue;
  // Texts from outside may hold invalid UTF-8; replace it rather than lose the save.
  Prefs().SetString(SAVES_KEY, _saves.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void SaveSystem::ResetSaves() {
  // The restart after a death starts the night over, but what belongs to the
  // player rather than to the night survives it.
  nlohmann::ordered_json kept = nlohmann::ordered_json::object();
  for (const char* key : KEPT_ACROSS_RESET)
    if (auto it = _saves.find(key); it != _saves.end() && it->is_string() && !it->get<std::string>().empty())
      kept[key] = *it;
  if (kept.empty())
    Prefs().DeleteKey(SAVES_KEY);
  else
    Prefs().SetString(SAVES_KEY, kept.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  _savesReseted = true;
}

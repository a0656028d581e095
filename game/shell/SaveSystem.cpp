#include "game/shell/SaveSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Preferences.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

LO_REGISTER_COMPONENT(SaveSystem);

namespace {
constexpr const char* TAG = "SaveSystem";
constexpr size_t RESERVED_NEW_KEYS = 16;
constexpr size_t RESERVED_TEXT = 1024;

Preferences& Prefs() { return Engine::Get().GetSubsystem<Preferences>(); }

// Where set-aside values went, for the warning.
std::string KeptWhere(Preferences& prefs, const nlohmann::json& values) {
  if (prefs.IsInMemory()) return "dropped (the settings are not kept on disk this run)";
  std::string file = prefs.SetAside(values);
  return file.empty() ? "could not be kept" : "kept in " + file;
}

// The compact JSON of the members, in their order, into `out` (which keeps
// its capacity, so a steady save allocates nothing).
template <class Members>
void WriteSavesText(const Members& members, std::string& out) {
  out.clear();
  out += '{';
  bool valid = true;
  for (auto it = members.begin(); valid && it != members.end(); ++it) {
    if (out.size() > 1) out += ',';
    valid = AppendJsonString(out, it->key);
    if (valid) {
      out += ':';
      valid = AppendJsonString(out, it->value);
    }
  }
  if (valid) {
    out += '}';
    return;
  }
  // Texts from outside may hold invalid UTF-8; nlohmann's writer replaces it
  // rather than lose the save.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (auto& m : members) j[m.key] = m.value;
  out = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

void SaveSystem::Awake() {
  if (!TryRegister(this)) SceneObject::Destroy(&gameObject());
  Load();
  // Room for the keys a night adds and for longer values, taken while the
  // scene loads: the saves made in play then only overwrite texts in place.
  _saves.reserve(_saves.size() + RESERVED_NEW_KEYS);
  _text.reserve(std::max<size_t>(RESERVED_TEXT, 2 * _text.size()));
}

void SaveSystem::OnDestroy() { Unregister(this); }

void SaveSystem::Load() {
  _saves.clear();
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
      if (parsed.is_object()) {
        // One bad member costs that member only: the rest of the progress stays.
        nlohmann::json bad = nlohmann::json::object();
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
          if (it->is_string())
            _saves.push_back({it.key(), it->get<std::string>()});
          else
            bad[it.key()] = *it;
        }
        if (bad.empty()) return;
        std::string where = KeptWhere(prefs, nlohmann::json{{SAVES_KEY, bad}});
        for (auto& [key, value] : bad.items())
          Log::Warning(TAG, "the saved \"" + key + "\" under \"" + SAVES_KEY + "\" is not a text (" + value.dump() +
                                "); " + where + ", the other saved values are kept");
        // Written back without them, so the next start does not find them again.
        Store(_saves);
        return;
      }
      problem = "it is not a JSON object";
    } catch (const nlohmann::json::exception& e) {
      problem = std::string("it is not valid JSON (") + e.what() + ")";
    }
  }

  // Keep the unreadable value beside, so nothing is lost, and start empty.
  nlohmann::json original = text ? nlohmann::json(*text) : nlohmann::json(prefs.GetFloat(SAVES_KEY));
  std::string where = KeptWhere(prefs, nlohmann::json{{SAVES_KEY, original}});
  prefs.DeleteKey(SAVES_KEY);
  Log::Warning(TAG, std::string("the saved progress under \"") + SAVES_KEY + "\" cannot be read (" + problem + "); " +
                        where + ", starting from empty saves");
}

const SaveSystem::Member* SaveSystem::Find(const std::string& key) const {
  for (const Member& m : _saves)
    if (m.key == key) return &m;
  return nullptr;
}

std::string SaveSystem::GiveInfo(const std::string& infoKey, const std::string& defaultValue) const {
  const Member* m = Find(infoKey);
  return !m || m->value.empty() ? defaultValue : m->value;
}

void SaveSystem::SaveInfo(const std::string& infoKey, const std::string& infoValue) {
  // A key saved before keeps its place, and its text is overwritten in place
  // (no new buffer while the old one is big enough).
  auto it = std::find_if(_saves.begin(), _saves.end(), [&](const Member& m) { return m.key == infoKey; });
  if (it != _saves.end())
    it->value = infoValue;
  else
    _saves.push_back({infoKey, infoValue});
  Store(_saves);
}

void SaveSystem::Store(const std::vector<Member>& members) {
  WriteSavesText(members, _text);
  Prefs().SetString(SAVES_KEY, _text);
}

void SaveSystem::ResetSaves() {
  // The restart after a death starts the night over, but what belongs to the
  // player rather than to the night survives it.
  std::vector<Member> kept;
  for (const char* key : KEPT_ACROSS_RESET)
    if (const Member* m = Find(key); m && !m->value.empty()) kept.push_back(*m);
  if (kept.empty())
    Prefs().DeleteKey(SAVES_KEY);
  else
    Store(kept);
  _savesReseted = true;
}

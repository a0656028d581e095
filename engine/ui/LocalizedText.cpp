/*
 * Keeps the Text on the same object showing the translation of a key. Enabling subscribes to the
 * language change and shows the text, and later changes of language, key or arguments go through
 * Refresh to Show, which looks the Text up anew each time.
 */
#include "engine/ui/LocalizedText.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

namespace engine {

LO_REGISTER_COMPONENT(LocalizedText);

void LocalizedText::Fields(FieldVisitor& v) {
  v("_key", _key);
  v("_arguments", _arguments);
}

void LocalizedText::OnEnable() {
  auto& table = Engine::Get().GetSubsystem<Localization>();
  // The callback captures this, so OnDisable has to unsubscribe.
  _subscription = table.LanguageChangedHandler.Subscribe([this] { Refresh(); });
  // A missing Text passes silently here; Start warns about it.
  Show(false);
}

void LocalizedText::Start() { Show(true); }

void LocalizedText::OnDisable() {
  // The table may already be gone when the engine shuts down.
  if (auto* table = Engine::Exists() ? Engine::Get().FindSubsystem<Localization>() : nullptr)
    table->LanguageChangedHandler.Unsubscribe(_subscription);
  _subscription = 0;
}

void LocalizedText::SetKey(const std::string& key) {
  _key = key;
  // While inactive the key is just stored; OnEnable shows it later.
  if (isActiveAndEnabled()) Refresh();
}

void LocalizedText::SetArguments(std::vector<std::string> arguments) {
  _arguments = std::move(arguments);
  if (isActiveAndEnabled()) Refresh();
}

void LocalizedText::SetKeyAndArguments(const std::string& key, std::vector<std::string> arguments) {
  // Stored without a refresh, so the new key is not shown with the old arguments.
  _key = key;
  SetArguments(std::move(arguments));
}

void LocalizedText::Refresh() { Show(true); }

void LocalizedText::Show(bool warnIfNoText) {
  if (_key.empty()) return;
  Text* text = gameObject().GetComponent<Text>();
  if (!text) {
    if (!warnIfNoText) return;
    // Refresh can run many times, so the warning is given once per component.
    if (!_warnedNoText) Log::Warning("LocalizedText", "no Text on \"" + gameObject().name + "\" to show " + _key);
    _warnedNoText = true;
    return;
  }
  auto& table = Engine::Get().GetSubsystem<Localization>();
  if (_arguments.empty()) {
    text->SetText(table.Translate(_key));
    return;
  }
  std::vector<FormatArg> args(_arguments.begin(), _arguments.end());
  text->SetText(table.Format(_key, args));
}

}  // namespace engine

/*
 * Plays a timed run of phrases on the Text beside it. Start launches ShowPhrases, which maps the
 * device language to one of the supported names, picks that list and steps through it, waiting
 * PHRASE_SECONDS after each phrase. The English list sets the length, so without one nothing is
 * shown.
 */
#include "game/shell/FastLocalization.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/shell/LocalizationApplication.h"

using namespace engine;

LO_REGISTER_COMPONENT(FastLocalization);

namespace {
constexpr const char* TAG = "FastLocalization";
}

void FastLocalization::Fields(FieldVisitor& v) { v("_localizationWords", _localizationWords); }

void FastLocalization::Start() { StartSequence(ShowPhrases()); }

Sequence FastLocalization::ShowPhrases() {
  _localizeText = gameObject().GetComponent<Text>();
  if (!_localizeText) {
    Log::Error(TAG, "no Text on \"" + gameObject().name + "\"");
    co_return;
  }
  const std::string& device = Engine::Get().GetSubsystem<PlatformServices>().systemLanguage();
  const std::string language = LocalizationApplication::MapSystemLanguage(device);

  // Static, because the references below may bind to it and must stay valid while the sequence is
  // suspended.
  static const std::vector<std::string> none;
  auto english = _localizationWords.find(LocalizationApplication::EN);
  const std::vector<std::string>& count = english == _localizationWords.end() ? none : english->second;
  auto found = _localizationWords.find(language);
  const std::vector<std::string>& phrases = found == _localizationWords.end() ? none : found->second;
  // Every list must be as long as the English one; where one falls short the
  // English phrase stands in rather than showing nothing.
  if (phrases.size() < count.size())
    Log::Error(TAG, "\"" + gameObject().name + "\" has " + std::to_string(phrases.size()) + " " + language +
                        " phrases for " + std::to_string(count.size()) + " English ones; showing English for the rest");

  // With three English phrases and two German ones, a German device shows both German phrases and
  // then the third English one.
  for (size_t i = 0; i < count.size(); ++i) {
    // Checked on every pass because the Text may have gone during the wait.
    if (!_localizeText) co_return;
    _localizeText->SetText(i < phrases.size() ? phrases[i] : count[i]);
    co_await Wait(PHRASE_SECONDS);
  }
}

#pragma once
// Cycles a text through a list of phrases in the device's language (not the
// language chosen in the settings), three seconds each, then keeps the last.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Text;
}

class FastLocalization : public engine::Component {
  LO_COMPONENT(FastLocalization)
 public:
  static constexpr float PHRASE_SECONDS = 3.0f;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;

 private:
  engine::Sequence ShowPhrases();

  engine::Ref<engine::Text> _localizeText;
  // Language name ("English", "Russian", "German", "Spanish", "Turkish") to its
  // phrases; the English list sets how many are shown.
  std::map<std::string, std::vector<std::string>> _localizationWords;
};

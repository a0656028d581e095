#pragma once
// Shows the text of a language-table key, with optional format arguments, in
// the Text on the same object. It sets the text each time it is enabled and on
// every language change while enabled.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class LocalizedText : public Component {
  LO_COMPONENT(LocalizedText)
 public:
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  // Catches a Text added after this component (code that builds objects).
  void Start() override;
  void OnDisable() override;

  const std::string& key() const { return _key; }
  // Changes the key and shows its text at once (if enabled).
  void SetKey(const std::string& key);
  const std::vector<std::string>& arguments() const { return _arguments; }
  // Values for the text's placeholders ({0}, {1:00}, ...).
  void SetArguments(std::vector<std::string> arguments);
  void SetKeyAndArguments(const std::string& key, std::vector<std::string> arguments);

  // Writes the current translation into the Text (an empty key leaves it alone).
  void Refresh();

 private:
  void Show(bool warnIfNoText);
  std::string _key;
  std::vector<std::string> _arguments;
  SubscriptionId _subscription = 0;
  bool _warnedNoText = false;
};

}  // namespace engine

#pragma once
// One action on the settings' keys page: its name and a button that shows its
// key; a click asks the page's KeyRebinder to wait for the new key.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/player/KeyBindings.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class KeyBindingRow : public engine::Component {
  LO_COMPONENT(KeyBindingRow)
 public:
  void Fields(engine::FieldVisitor& v) override;

  BindAction action() const { return _bindAction; }
  engine::Button* button() const { return _button.Get(); }
  void ShowKey(const std::string& label);

 private:
  std::string _action;
  BindAction _bindAction = BindAction::Forward;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Text> _keyText;
};

#include "game/ui/KeyBindingRow.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

LO_REGISTER_COMPONENT(KeyBindingRow);

void KeyBindingRow::Fields(engine::FieldVisitor& v) {
  v("_action", _action);
  v("_button", _button);
  v("_keyText", _keyText);
  if (!v.reading()) return;
  for (size_t i = 0; i < KeyBindings::ACTION_COUNT; ++i)
    if (_action == KeyBindings::ActionName(static_cast<BindAction>(i))) {
      _bindAction = static_cast<BindAction>(i);
      return;
    }
  v.context().Fail("_action \"" + _action + "\" is not an action of the keyboard controls");
}

void KeyBindingRow::ShowKey(const std::string& label) {
  if (engine::Text* t = _keyText.Get()) t->SetText(label);
}

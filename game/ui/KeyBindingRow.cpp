/*
 * Holds one action with its button and key text; KeyRebinder subscribes to the button and supplies
 * each label through ShowKey.
 */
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
  // _bindAction is derived from the name just read, so _action must be visited first.
  if (v.reading()) KeyBindings::ReadActionField(v, _action, _bindAction);
}

void KeyBindingRow::ShowKey(const std::string& label) {
  if (engine::Text* t = _keyText.Get()) t->SetText(label);
}

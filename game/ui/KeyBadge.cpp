/*
 * Writes the label of the key bound to one action into the Text on its own object, at start and
 * again on each Changed event from KeyBindings.
 */
#include "game/ui/KeyBadge.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

LO_REGISTER_COMPONENT(KeyBadge);

void KeyBadge::Fields(engine::FieldVisitor& v) {
  v("_action", _action);
  // Turns the action's name into the enum value that Refresh looks up.
  if (v.reading()) KeyBindings::ReadActionField(v, _action, _bindAction);
}

void KeyBadge::Start() {
  _changedSub = KeyBindings::Get().Changed.Subscribe([this] { Refresh(); });
  Refresh();
}

void KeyBadge::OnDestroy() {
  // The null check covers a teardown in which KeyBindings is no longer found.
  if (KeyBindings* k = engine::Engine::Get().FindSubsystem<KeyBindings>()) k->Changed.Unsubscribe(_changedSub);
}

void KeyBadge::Refresh() {
  if (engine::Text* t = gameObject().GetComponent<engine::Text>())
    t->SetText(KeyBindings::KeyLabel(KeyBindings::Get().KeyFor(_bindAction)));
}

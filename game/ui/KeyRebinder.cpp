/*
 * Runs the wait for a new key as a small state machine held in _listening. A row's click enters it
 * through Listen, Update polls for a key and leaves it through StopListening, then Rebind decides
 * the outcome that Say reports. The static _listeners and _tookKeyFrame let other code ask through
 * CapturingKeys whether keys are taken.
 */
#include "game/ui/KeyRebinder.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"

LO_REGISTER_COMPONENT(KeyRebinder);

using namespace engine;

namespace {
Localization& Loc() { return Engine::Get().GetSubsystem<Localization>(); }
std::string ActionText(BindAction a) { return Loc().Translate(std::string("Keys.") + KeyBindings::ActionName(a)); }
}  // namespace

bool KeyRebinder::CapturingKeys() {
  // The frame test keeps this true for the rest of the frame in which a key was taken, after the
  // wait itself has ended. Engine::Exists comes first so that the frame count is not asked for
  // without an engine.
  return _listeners > 0 || (Engine::Exists() && _tookKeyFrame == Time::frameCount());
}

void KeyRebinder::Fields(FieldVisitor& v) {
  v("_rows", _rows);
  v("_message", _message);
  v("_resetButton", _resetButton);
}

void KeyRebinder::Start() {
  for (auto& row : _rows) {
    KeyBindingRow* r = row.Get();
    if (!r || !r->button()) {
      Log::Error("KeyRebinder", "'" + gameObject().name + "' has a key row without its button");
      continue;
    }
    // The click holds a Ref rather than the raw pointer, and Listen ignores a row that has gone.
    Ref<KeyBindingRow> keep(r);
    _clicks.emplace_back(r->button(), r->button()->onClick.Subscribe([this, keep] { Listen(keep.Get()); }));
  }
  if (_resetButton)
    _clicks.emplace_back(_resetButton, _resetButton->onClick.Subscribe([this] {
      // Ends any wait first, so no row is left showing the prompt after the reset.
      StopListening();
      KeyBindings::Get().ResetToDefaults();
      Say(Loc().Translate("Keys.ResetDone"));
    }));
  _changedSub = KeyBindings::Get().Changed.Subscribe([this] { Refresh(); });
  Say("");
  Refresh();
}

void KeyRebinder::OnDisable() { StopListening(); }

void KeyRebinder::OnDestroy() {
  // May follow OnDisable; the second call returns early, so the shared count is not lowered twice.
  StopListening();
  for (auto& [button, id] : _clicks)
    if (button) button->onClick.Unsubscribe(id);
  _clicks.clear();
  if (KeyBindings* k = Engine::Get().FindSubsystem<KeyBindings>()) k->Changed.Unsubscribe(_changedSub);
}

void KeyRebinder::Refresh() {
  const KeyBindings& keys = KeyBindings::Get();
  for (auto& row : _rows)
    if (KeyBindingRow* r = row.Get())
      r->ShowKey(r == _listening.Get() ? Loc().Translate("Keys.Press") : KeyBindings::KeyLabel(keys.KeyFor(r->action())));
}

void KeyRebinder::Say(const std::string& text) {
  _messageText = text;
  if (Text* t = _message.Get()) t->SetText(text);
}

void KeyRebinder::Listen(KeyBindingRow* row) {
  if (!row) return;
  // Counts pages, not rows: clicking a second row during a wait moves the wait and leaves the
  // count at 1, which one StopListening brings back to 0.
  if (!_listening) ++_listeners;
  _listening = row;
  Say(Loc().Format("Keys.Choose", {ActionText(row->action())}));
  Refresh();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect("Click3");
}

void KeyRebinder::StopListening() {
  if (!_listening) return;
  // Cleared before Refresh, which would otherwise still draw the prompt on this row.
  _listening.Reset();
  --_listeners;
  Refresh();
}

void KeyRebinder::Update() {
  KeyBindingRow* row = _listening.Get();
  if (!row) return;
  const Input& in = Engine::Get().input();
  Key pressed = Key::None;
  // The first match ends the scan, so of two keys pressed in one frame the lower number wins.
  for (int k = 1; k < static_cast<int>(Key::Count) && pressed == Key::None; ++k)
    if (in.GetKeyDown(static_cast<Key>(k))) pressed = static_cast<Key>(k);
  if (pressed == Key::None) return;
  _tookKeyFrame = Time::frameCount();
  const BindAction action = row->action();
  // The wait is over whatever the outcome, so a refused key needs a new click on the row.
  StopListening();
  if (pressed == Key::Escape) {
    Say(Loc().Translate("Keys.Cancelled"));
    return;
  }
  BindAction holder{};
  const std::string keyText = KeyBindings::KeyLabel(pressed);
  switch (KeyBindings::Get().Rebind(action, pressed, &holder)) {
    case KeyBindings::Result::Bound:
    case KeyBindings::Result::Unchanged:
      Say(Loc().Format("Keys.Bound", {ActionText(action), keyText}));
      break;
    case KeyBindings::Result::TakenByAction:
      Say(Loc().Format("Keys.Taken", {keyText, ActionText(holder)}));
      break;
    case KeyBindings::Result::Reserved:
    case KeyBindings::Result::NotAKey:
      Say(Loc().Format("Keys.Reserved", {keyText}));
      break;
  }
}

/*
 * One chosen key per action is held in an array indexed by BindAction, with the fixed arrow keys
 * looked up beside it. Get creates the subsystem and loads the stored names once; after that,
 * input reads go through Held and Down, and changes through Rebind or ResetToDefaults, which store
 * first and then raise Changed. Both Load and Rebind rely on FindHolder to keep a key from serving
 * two actions.
 */
#include "game/player/KeyBindings.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"

using engine::Key;

namespace {
constexpr const char* TAG = "KeyBindings";

engine::Preferences& Prefs() { return engine::Engine::Get().GetSubsystem<engine::Preferences>(); }

std::string PrefKey(BindAction a) { return std::string(KeyBindings::KEY_PREFIX) + KeyBindings::ActionName(a); }

template <class F>
void ForEachAction(F&& f) {
  for (size_t i = 0; i < KeyBindings::ACTION_COUNT; ++i) f(static_cast<BindAction>(i));
}
}  // namespace

KeyBindings& KeyBindings::Get() {
  engine::Engine& engine = engine::Engine::Get();
  // Finding the subsystem first tells a first use from a later one, so the preferences are not
  // read again on each call.
  if (KeyBindings* b = engine.FindSubsystem<KeyBindings>()) return *b;
  KeyBindings& b = engine.GetSubsystem<KeyBindings>();
  b.Load();
  return b;
}

const char* KeyBindings::ActionName(BindAction a) {
  switch (a) {
    case BindAction::Forward: return "Forward";
    case BindAction::Back: return "Back";
    case BindAction::Left: return "Left";
    case BindAction::Right: return "Right";
    case BindAction::Jump: return "Jump";
    case BindAction::Run: return "Run";
    case BindAction::Use: return "Use";
    case BindAction::Second: return "Second";
    case BindAction::Count: break;
  }
  return "None";
}

// On an unknown name the load is failed and `action` keeps the value it had.
void KeyBindings::ReadActionField(engine::FieldVisitor& v, const std::string& name, BindAction& action) {
  for (size_t i = 0; i < ACTION_COUNT; ++i)
    if (name == ActionName(static_cast<BindAction>(i))) {
      action = static_cast<BindAction>(i);
      return;
    }
  v.context().Fail("_action \"" + name + "\" is not an action of the keyboard controls");
}

Key KeyBindings::DefaultKey(BindAction a) {
  switch (a) {
    case BindAction::Forward: return Key::W;
    case BindAction::Back: return Key::S;
    case BindAction::Left: return Key::A;
    case BindAction::Right: return Key::D;
    case BindAction::Jump: return Key::Space;
    case BindAction::Run: return Key::LeftShift;
    case BindAction::Use: return Key::Q;
    case BindAction::Second: return Key::E;
    case BindAction::Count: break;
  }
  return Key::None;
}

Key KeyBindings::AlternateKey(BindAction a) {
  switch (a) {
    case BindAction::Forward: return Key::UpArrow;
    case BindAction::Back: return Key::DownArrow;
    case BindAction::Left: return Key::LeftArrow;
    case BindAction::Right: return Key::RightArrow;
    default: return Key::None;
  }
}

bool KeyBindings::IsReserved(Key key) {
  // Escape pauses (and cancels a key choice), Tab frees the cursor, Minus is
  // the developer's life key, F11 switches the window to full screen.
  return key == Key::Escape || key == Key::Tab || key == Key::Minus || key == Key::F11;
}

std::string KeyBindings::KeyLabel(Key key) {
  switch (key) {
    case Key::Space: return "Space";
    case Key::Return: return "Enter";
    case Key::Backspace: return "Backspace";
    case Key::LeftShift: return "Left Shift";
    case Key::RightShift: return "Right Shift";
    case Key::LeftControl: return "Left Ctrl";
    case Key::RightControl: return "Right Ctrl";
    case Key::LeftAlt: return "Left Alt";
    case Key::RightAlt: return "Right Alt";
    case Key::UpArrow: return "Up";
    case Key::DownArrow: return "Down";
    case Key::LeftArrow: return "Left";
    case Key::RightArrow: return "Right";
    case Key::Equals: return "=";
    case Key::Minus: return "-";
    case Key::KeypadMinus: return "Num -";
    case Key::KeypadPlus: return "Num +";
    default: break;
  }
  // The digit comes from the distance to Alpha0, so Alpha7 gives '0' + 7 = '7'; this needs the
  // Alpha keys to stay consecutive in the enum.
  if (key >= Key::Alpha0 && key <= Key::Alpha9)
    return std::string(1, static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(Key::Alpha0))));
  return engine::KeyName(key);
}

bool KeyBindings::Held(const engine::Input& in, BindAction a) const {
  Key alt = AlternateKey(a);
  // The alternate is tested against None first, since only the walking actions have one.
  return in.GetKey(KeyFor(a)) || (alt != Key::None && in.GetKey(alt));
}

bool KeyBindings::Down(const engine::Input& in, BindAction a) const {
  Key alt = AlternateKey(a);
  return in.GetKeyDown(KeyFor(a)) || (alt != Key::None && in.GetKeyDown(alt));
}

bool KeyBindings::FindHolder(Key key, BindAction except, BindAction& holder) const {
  bool found = false;
  ForEachAction([&](BindAction a) {
    // The loop cannot be left early, so later actions are passed over once one is found: the first
    // holder in enum order wins. With no match, `holder` is left untouched.
    if (found || a == except) return;
    if (KeyFor(a) == key || AlternateKey(a) == key) {
      holder = a;
      found = true;
    }
  });
  return found;
}

KeyBindings::Result KeyBindings::Rebind(BindAction action, Key key, BindAction* holder) {
  // Count is not an action, and using it as an index would read one past the end of _keys.
  if (action == BindAction::Count) return Result::NotAKey;
  if (key == Key::None || key == Key::Count) return Result::NotAKey;
  if (IsReserved(key)) return Result::Reserved;
  // An action's own arrow counts as already bound: asking for UpArrow on Forward returns Unchanged
  // and leaves the chosen key as it is.
  if (KeyFor(action) == key || AlternateKey(action) == key) return Result::Unchanged;
  BindAction other{};
  if (FindHolder(key, action, other)) {
    if (holder) *holder = other;
    return Result::TakenByAction;
  }
  // Nothing has been modified up to here, so each refusal leaves keys and preferences alone. Store
  // reads the key back from the array, so the assignment must come first, and listeners are told
  // last so that they see the new key.
  _keys[Index(action)] = key;
  Store(action);
  Changed.Raise();
  return Result::Bound;
}

void KeyBindings::ResetToDefaults() {
  ForEachAction([&](BindAction a) {
    _keys[Index(a)] = DefaultKey(a);
    Store(a);
  });
  // Raised once after the whole set is in place, so no listener sees a mix of old and default
  // keys.
  Changed.Raise();
}

// Stored as the engine's key name, which Load turns back with KeyFromName; KeyLabel's text is for
// display only.
void KeyBindings::Store(BindAction a) { Prefs().SetString(PrefKey(a), engine::KeyName(KeyFor(a))); }

void KeyBindings::Load() {
  engine::Preferences& prefs = Prefs();
  // Emptying all slots first means FindHolder sees only the actions already loaded in this pass,
  // plus the fixed arrows. Otherwise keys from an earlier load could make valid stored ones look
  // taken.
  ForEachAction([&](BindAction a) { _keys[Index(a)] = Key::None; });
  bool fellBack = false;
  ForEachAction([&](BindAction a) {
    const std::string pref = PrefKey(a);
    Key key = DefaultKey(a);
    if (prefs.HasKey(pref)) {
      const std::string name = prefs.GetString(pref, "");
      Key stored = engine::KeyFromName(name);
      BindAction other{};
      if (stored == Key::None) {
        engine::Log::Warning(TAG, "stored \"" + pref + "\" is not a key: \"" + name + "\"; using " + KeyLabel(key));
      } else if (IsReserved(stored)) {
        engine::Log::Warning(TAG, "stored \"" + pref + "\" is " + name + ", which the game keeps for itself; using " +
                                      KeyLabel(key));
      } else if (FindHolder(stored, a, other)) {
        engine::Log::Warning(TAG, "stored \"" + pref + "\" is " + name + ", already the key of " +
                                      ActionName(other) + "; using " + KeyLabel(key));
      } else {
        key = stored;
      }
    }
    _keys[Index(a)] = key;
  });
  // A default may itself be taken by a stored key of an earlier action: then
  // the whole set goes back to the defaults, which never clash.
  ForEachAction([&](BindAction a) {
    BindAction other{};
    // For example, Back stored as E is accepted, then Second with nothing stored takes its default
    // E. Neither step above notices, but here Back finds Second holding the same key.
    if (FindHolder(KeyFor(a), a, other)) fellBack = true;
  });
  if (fellBack) {
    engine::Log::Warning(TAG, "the stored keys clash with each other; every action is back on its default key");
    // Only the array is reset; the preferences keep their stored names, and the next Load reads
    // them again.
    ForEachAction([&](BindAction a) { _keys[Index(a)] = DefaultKey(a); });
  }
  Changed.Raise();
}

// Get is called for its side effect: the first call creates the bindings and loads the stored
// keys.
LO_BEFORE_FIRST_SCENE(KeyBindings, [] { KeyBindings::Get(); });

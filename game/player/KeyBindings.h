#pragma once
// The keys of the keyboard-and-mouse controls, which the player can change in
// the settings. Each action has one key of the player's choice (stored under a
// preferences key of its own, "KeyBinding.<action>"); the four walking actions
// keep their arrow key beside it. A key can serve one action only, and the
// keys the game itself reads (Escape, Tab, Minus, F11) are never given away.
#include <array>
#include <string>

#include "engine/core/Event.h"
#include "engine/input/Input.h"
#include "engine/scene/Subsystem.h"

namespace engine {
class FieldVisitor;
}

enum class BindAction { Forward, Back, Left, Right, Jump, Run, Use, Second, Count };

class KeyBindings : public engine::Subsystem {
 public:
  static constexpr const char* KEY_PREFIX = "KeyBinding.";
  static constexpr size_t ACTION_COUNT = static_cast<size_t>(BindAction::Count);

  enum class Result { Bound, Unchanged, TakenByAction, Reserved, NotAKey };

  // The running engine's bindings, read from its preferences on first use.
  static KeyBindings& Get();

  engine::Key KeyFor(BindAction action) const { return _keys[Index(action)]; }
  // The fixed second key of a walking action (an arrow), else Key::None.
  static engine::Key AlternateKey(BindAction action);
  static engine::Key DefaultKey(BindAction action);
  // "Forward", "Jump", ...: the stored name and the language-table key
  // "Keys.<name>".
  static const char* ActionName(BindAction action);
  // Reads a component's "_action" field into `action`; an unknown name fails the load.
  static void ReadActionField(engine::FieldVisitor& v, const std::string& name, BindAction& action);
  // How a key is written on the screen ("W", "Space", "Left Shift", "Up").
  static std::string KeyLabel(engine::Key key);

  // Held / went down this frame: the chosen key or the alternate.
  bool Held(const engine::Input& in, BindAction action) const;
  bool Down(const engine::Input& in, BindAction action) const;

  // Gives `key` to `action` and stores it. A key another action uses, or one
  // the game keeps for itself, is refused and nothing changes; *holder then
  // names the action that has it.
  Result Rebind(BindAction action, engine::Key key, BindAction* holder = nullptr);
  // Every action back to its default key (stored).
  void ResetToDefaults();
  // Reads the stored keys again. A stored name that is not a key, or a key
  // that is reserved or already taken, gives that action its default, with a
  // warning naming the preferences key.
  void Load();

  // Why a key cannot be bound at all (Escape pauses, Tab frees the cursor, ...).
  static bool IsReserved(engine::Key key);

  engine::Event<> Changed;

 private:
  static size_t Index(BindAction a) { return static_cast<size_t>(a); }
  // The action that uses `key` (chosen or alternate), other than `except`.
  bool FindHolder(engine::Key key, BindAction except, BindAction& holder) const;
  void Store(BindAction action);

  std::array<engine::Key, ACTION_COUNT> _keys{};
};

#pragma once
// The settings' keys page: a click on an action's key button waits for the
// next key; that key becomes the action's, unless another action has it or
// the game keeps it for itself, which the message line says plainly. Escape
// gives up the wait. The reset button brings every default key back.
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/ui/KeyBindingRow.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class KeyRebinder : public engine::Component {
  LO_COMPONENT(KeyRebinder)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Waits for the next key for this row's action.
  void Listen(KeyBindingRow* row);
  bool isListening() const { return static_cast<bool>(_listening); }
  const std::string& message() const { return _messageText; }

  // A key page is waiting for a key, or took one this frame: Escape and the
  // other keys then belong to it, not to the pause screen.
  static bool CapturingKeys();

 private:
  void Refresh();
  void Say(const std::string& text);
  void StopListening();

  std::vector<engine::Ref<KeyBindingRow>> _rows;
  engine::Ref<engine::Text> _message;
  engine::Ref<engine::Button> _resetButton;
  engine::Ref<KeyBindingRow> _listening;
  std::string _messageText;
  std::vector<std::pair<engine::Ref<engine::Button>, engine::SubscriptionId>> _clicks;
  engine::SubscriptionId _changedSub = 0;

  static inline int _listeners = 0;
  static inline int64_t _tookKeyFrame = -1;
};

#pragma once
// The key badge of an on-screen ability button, for a pad player: while a
// game controller is in use the badge shows the pad's button (shown even in
// the touch scheme, where the badge is normally hidden); when the pad is put
// down, the badge and its letter are as they were.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

class GamepadButtonHint : public engine::Component {
  LO_COMPONENT(GamepadButtonHint)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // Every frame the button shows (it may be hidden and shown many times).
  void LateUpdate() override;

 private:
  engine::Ref<engine::SceneObject> _badge;
  engine::Ref<engine::Text> _letter;
  std::string _padLetter;
  // While the pad's letter shows: what the badge had before.
  bool _showingPad = false;
  bool _badgeWasActive = false;
  std::string _keyLetter;
};

/*
 * Checks that GamepadButtonHint shows the badge with the pad's letter while a gamepad is used, and
 * restores the badge's earlier state and letter after a touch. The same steps run with the badge
 * hidden and shown at first, as either state must come back.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/ui/GamepadButtonHint.h"
#include "tests/game/ui/UiHelpersFixture.h"

namespace uihelpers {
namespace {

// A use button whose key badge is hidden (the touch scheme) or shown with Q (the desktop one).
std::string Scene(bool badgeShown) {
  return std::string(R"({"objects": [
    {"name": "UseButton", "components": [
      {"type": "GamepadButtonHint", "_badge": "badge", "_letter": "letter", "_padLetter": "X"}],
     "children": [{"id": "badge", "name": "Key", "active": )") +
         (badgeShown ? "true" : "false") + R"(,
       "children": [{"id": "letter", "name": "Letter", "components": [{"type": "Text", "text": "Q"}]}]}]}]})";
}

using GamepadButtonHintTest = UiHelpersFixture;

TEST_F(GamepadButtonHintTest, ThePadsButtonShowsWhileThePadIsUsedAndTheBadgeComesBackAsItWas) {
  // Counts up across the rounds because no finger is lifted: the second touch needs a new id.
  int finger = 0;
  for (bool shown : {false, true}) {
    scene = engine.CreateEmptyScene("hint");
    Load(Scene(shown));
    Frames(1);
    Text* letter = Get<Text>("UseButton/Key/Letter");
    engine.input().SetGamepadConnected(true);
    engine.input().SetGamepadButton(GamepadButton::A, true);
    Frames(1);
    EXPECT_TRUE(Obj("UseButton/Key")->activeSelf()) << shown;
    EXPECT_EQ(letter->text(), "X") << shown;
    engine.input().TouchDown(finger++, {10, 10});
    Frames(1);
    EXPECT_EQ(Obj("UseButton/Key")->activeSelf(), shown);
    EXPECT_EQ(letter->text(), "Q");
    // Both rounds share one engine input, so the pad is disconnected before the next scene is
    // loaded.
    engine.input().SetGamepadConnected(false);
  }
}

}  // namespace
}  // namespace uihelpers

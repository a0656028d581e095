/*
 * Checks, with touch events on a small screen loaded from JSON, that a button counts as held from
 * the press until the finger lifts, slides off or the hold is reset, and that it finds the
 * HideShow on its own object.
 */
#include <gtest/gtest.h>

#include "game/player/HoldButton.h"
#include "tests/game/player/ControlsFixture.h"

using namespace controls_test;

namespace {
// Same as the button's anchoredPosition in the JSON below; the two must change together.
constexpr Vec2 HOLD{960, 900};
constexpr Vec2 AWAY{100, 700};

struct HoldButtonTest : ControlsFixture {
  HoldButton* hold = nullptr;
  void SetUp() override {
    Build(Platform::Mobile);
    SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [
      {"id": "c", "name": "Screen", "rectTransform": {},
       "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
       "children": [{"id": "hold", "name": "Hold",
         "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [960, 900], "sizeDelta": [200, 100]},
         "components": [{"type": "Image"}, {"type": "CanvasGroup"}, {"type": "HideShow"}, {"type": "HoldButton"}]}]}]})"),
                              "hold-fixture.json");
    hold = scene->Find("Screen/Hold")->GetComponent<HoldButton>();
  }
};
}  // namespace

TEST_F(HoldButtonTest, HeldFromPressUntilLiftOrSlideOff) {
  Down(1, HOLD);
  EXPECT_TRUE(hold->IsHolding());
  Frames(3);
  EXPECT_TRUE(hold->IsHolding());
  MoveTo(1, AWAY);
  EXPECT_FALSE(hold->IsHolding()) << "sliding off lets go";
  Up(1, AWAY);
  Down(1, HOLD);
  Up(1, HOLD);
  EXPECT_FALSE(hold->IsHolding());
  Down(1, HOLD);
  // Called with the finger still down, so the hold ends without a lift.
  hold->ResetHoldState();
  EXPECT_FALSE(hold->IsHolding());
}

TEST_F(HoldButtonTest, FindsTheShowHideAnimatorOnItsObject) {
  Frame();  // Start
  EXPECT_EQ(hold->hideShow(), hold->gameObject().GetComponent<HideShow>());
}

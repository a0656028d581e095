/*
 * Checks HideShow, which fades an element's CanvasGroup and deactivates the object once the
 * fade-out ends, and HideShowPanel, which also blocks ads while shown and raises an event on
 * hiding. The tests call Show, Hide and Shake on elements of one JSON scene and let time run
 * between the calls. isShow changes at once, while alpha and the active state follow the fade, so
 * they are checked midway as well as at its end.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/ADSManager.h"
#include "game/ui/HideShow.h"
#include "game/ui/HideShowPanel.h"
#include "tests/game/ui/UiHelpersFixture.h"

namespace uihelpers {
namespace {

// One panel with a group and a 0.5 s fade, inactive; a second, active one
// that blocks ads; a third without a group.
constexpr const char* SCENE = R"({"objects": [
  {"id": "card", "name": "Card", "active": false, "rectTransform": {"anchoredPosition": [10, -5]},
   "components": [{"type": "CanvasGroup"}, {"type": "HideShow", "_duration": 0.5}]},
  {"id": "panel", "name": "Panel", "rectTransform": {},
   "components": [{"type": "CanvasGroup"}, {"type": "HideShowPanel"}]},
  {"id": "bare", "name": "Bare", "active": false, "rectTransform": {}, "components": [{"type": "HideShow"}]}
]})";

struct HideShowTest : UiHelpersFixture {
  void SetUp() override {
    // The flag is static, so a value left by another test would carry over into this one.
    ADSManager::adsBlocked = false;
    Load(SCENE);
    card = Get<HideShow>("Card");
    group = Get<CanvasGroup>("Card");
  }
  HideShow* card = nullptr;
  CanvasGroup* group = nullptr;
};

TEST_F(HideShowTest, ShowOnAnInactiveElementFadesInFromTransparent) {
  ASSERT_FLOAT_EQ(group->alpha(), 1);  // as the scene left it
  card->Show();
  EXPECT_TRUE(card->isShow());
  EXPECT_TRUE(card->gameObject().activeSelf());
  // Alpha drops from 1 to 0 within Show itself. Otherwise the element would appear at full
  // strength before fading in.
  EXPECT_FLOAT_EQ(group->alpha(), 0);
  Seconds(0.25f);
  // Halfway through the 0.5 s fade the bounds are loose, so the test does not depend on the easing
  // curve.
  EXPECT_GT(group->alpha(), 0.2f);
  EXPECT_LT(group->alpha(), 1);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 1);
}

TEST_F(HideShowTest, HideFadesOutThenDeactivates) {
  card->Show();
  Seconds(0.5f);
  card->Hide();
  EXPECT_FALSE(card->isShow());
  Seconds(0.25f);
  EXPECT_TRUE(card->gameObject().activeSelf());
  EXPECT_LT(group->alpha(), 0.8f);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0);
  EXPECT_FALSE(card->gameObject().activeSelf());
}

TEST_F(HideShowTest, DisablingStopsTheFadesWithoutCompletingThem) {
  card->Show();
  Seconds(0.5f);
  card->Hide();
  Frames(10);
  card->gameObject().SetActive(false);  // e.g. its screen closes
  card->gameObject().SetActive(true);
  // Enabling the object again without Show leaves it transparent: alpha is 0, neither the value
  // from the middle of the fade nor 1.
  EXPECT_FLOAT_EQ(group->alpha(), 0);
  Seconds(1);
  EXPECT_TRUE(card->gameObject().activeSelf());  // the stopped fade never deactivates it
  EXPECT_FLOAT_EQ(group->alpha(), 0);
}

TEST_F(HideShowTest, ShowRightAfterHideKeepsTheElementShown) {
  card->Show();
  Seconds(0.5f);
  card->Hide();
  Frames(6);
  // This Show must also cancel the deactivation waiting at the end of the fade-out, or the element
  // would vanish while isShow is true.
  card->Show();
  Seconds(1);
  EXPECT_TRUE(card->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  EXPECT_TRUE(card->isShow());
}

TEST_F(HideShowTest, ShakeMovesTheElementAndBringsItBack) {
  card->Show();
  auto* rect = dynamic_cast<RectTransform*>(&card->transform());
  ASSERT_NE(rect, nullptr);
  card->Shake(0.5f);
  float furthest = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    Vec2 off = rect->anchoredPosition() - Vec2{10, -5};
    // The offset is measured from the resting place (10, -5) and stays within 20 on either axis,
    // with 0.001 for rounding.
    EXPECT_LE(std::fabs(off.x), 20.001f);
    EXPECT_LE(std::fabs(off.y), 20.001f);
    furthest = std::max(furthest, off.Length());
  }
  // The limits above would also pass for an element that never moved, so this asks for a real
  // shift.
  EXPECT_GT(furthest, 5);
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{10, -5}));
}

TEST_F(HideShowTest, PanelBlocksAdsWhileShownAndAnnouncesHiding) {
  auto* panel = Get<HideShowPanel>("Panel");
  int raised = 0;
  bool blockedWhenRaised = false;
  panel->PanelDisableHandler.Subscribe([&] {
    ++raised;
    // Read inside the listener, because the flag is already cleared by the time Hide returns.
    blockedWhenRaised = ADSManager::adsBlocked;
  });
  panel->Show();
  EXPECT_TRUE(ADSManager::adsBlocked);
  Seconds(0.3f);
  panel->Hide();
  // No time has run since Hide, so the event is raised within the call and not when the fade ends.
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(blockedWhenRaised);  // listeners hear it before the flag is cleared
  EXPECT_FALSE(ADSManager::adsBlocked);
  Seconds(0.3f);
  EXPECT_FALSE(panel->gameObject().activeSelf());
  // Hiding with no listener is fine.
  panel->PanelDisableHandler.Clear();
  panel->Show();
  panel->Hide();
  // The count is still 1: the cleared listener heard nothing of the second Hide.
  EXPECT_EQ(raised, 1);
}

TEST_F(HideShowTest, AnElementWithoutAGroupIsReportedAndStillShown) {
  LogCapture log;
  Log::SetQuiet(true);
  auto* bare = Get<HideShow>("Bare");
  bare->Show();
  Seconds(0.5f);
  bare->Hide();
  Seconds(0.5f);
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Bare' has no CanvasGroup"));
  // Without a group there is no fade-out whose end would deactivate the object, so Hide changes
  // isShow alone.
  EXPECT_TRUE(bare->gameObject().activeSelf());
  EXPECT_FALSE(bare->isShow());
}

}  // namespace
}  // namespace uihelpers

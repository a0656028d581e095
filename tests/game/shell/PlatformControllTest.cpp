/*
 * Checks PlatformControll in a scene built by ControlsFixture: the input source it creates for the
 * launch platform, the removal of a second instance, and the showing, hiding and pulsing of the
 * ability buttons. The tests call the controller directly and read the result back from scene
 * objects looked up by path. The pulse tests step the engine in short fixed frames and compare the
 * buttons' scale with the expected timeline.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/player/DesktopInput.h"
#include "game/player/MobileInput.h"
#include "game/shell/PlatformControll.h"
#include "tests/game/player/ControlsFixture.h"

using namespace controls_test;

namespace {
struct PlatformControllTest : ControlsFixture {
  SceneObject* ability(int i) { return scene->Find("Canvas/Ability" + std::to_string(i)); }
  Image* icon(int i) { return scene->Find("Canvas/Ability" + std::to_string(i) + "/Icon")->GetComponent<Image>(); }
  float ScaleOf(int i) { return ability(i)->transform().localScale().x; }
  // Runs frames of 0.01 s (the pulse's steps fall on whole frames).
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.12 / 0.01 in float can land just under 12, and a
    // bare cast would then lose a frame.
    int n = static_cast<int>(seconds / 0.01f + 0.5f);
    for (int k = 0; k < n; ++k) {
      engine.input().BeginFrame();
      engine.Frame(0.01f);
    }
  }
};
}  // namespace

TEST_F(PlatformControllTest, InitCreatesTheSourceOfThePlatform) {
  Build(Platform::Mobile);
  EXPECT_NE(dynamic_cast<MobileInput*>(source()), nullptr);
  EXPECT_EQ(PlatformControll::Instance(), controls());
  ASSERT_EQ(controls()->abilitiesRT().size(), 2u);
  EXPECT_EQ(controls()->abilitiesRT()[1].Get(), &ability(1)->transform());
  EXPECT_EQ(controls()->interactTimeView(), scene->Find("Canvas/InteractRing")->GetComponent<Image>());

  ApplicationManager::launchPlatform = Platform::Desktop;
  // Locked is set before Init so that the Confined expected below can only come from the new
  // desktop source.
  engine.input().cursorLockState = CursorLockMode::Locked;
  controls()->Init();
  EXPECT_NE(dynamic_cast<DesktopInput*>(source()), nullptr);
  EXPECT_EQ(engine.input().cursorLockState, CursorLockMode::Confined) << "the desktop source starts with a free cursor";
  EXPECT_TRUE(engine.input().cursorVisible);
}

TEST_F(PlatformControllTest, ASecondInstanceRemovesItself) {
  Build(Platform::Mobile);
  SceneObject* second = scene->CreateObject("Controls2");
  second->AddComponent<PlatformControll>();
  // The lookup comes after a frame, so a removal that waits for the frame's end passes too.
  Frame();
  EXPECT_EQ(PlatformControll::Instance(), controls());
  EXPECT_EQ(scene->Find("Controls2"), nullptr);
}

TEST_F(PlatformControllTest, AbilityButtonsShowWithTheirIconAndHide) {
  Build(Platform::Mobile);
  controls()->DisableAbilityButton(0);
  controls()->DisableAbilityButton(1);
  EXPECT_FALSE(ability(0)->activeSelf());
  EXPECT_FALSE(ability(1)->activeSelf());

  controls()->EnableAbilityButton(1, Sprite("Hand"));
  EXPECT_TRUE(ability(1)->activeSelf());
  EXPECT_EQ(icon(1)->sprite().name, "Hand");
  EXPECT_FALSE(ability(0)->activeSelf()) << "the first button stays as it was";
  EXPECT_TRUE(icon(0)->sprite().empty());

  controls()->EnableAbilityButton(0, Sprite("Drop"));
  EXPECT_TRUE(ability(0)->activeSelf());
  EXPECT_EQ(icon(0)->sprite().name, "Drop");

  LogCapture log;
  // Two buttons make 0 and 1 the valid indexes, so 2 and -1 are the first values past either end.
  // Both calls must log an error and leave the buttons alone.
  controls()->EnableAbilityButton(2, Sprite("Hand"));
  controls()->DisableAbilityButton(-1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "EnableAbilityButton: no ability button 2"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "DisableAbilityButton: no ability button -1"));
  EXPECT_TRUE(ability(0)->activeSelf() && ability(1)->activeSelf());
}

TEST_F(PlatformControllTest, AttentionPulseScalesEveryButtonShownOrNot) {
  Build(Platform::Mobile);
  controls()->DisableAbilityButton(1);
  controls()->OnNewItemInView();
  // At the end of each step the scale is that step's value; 0.62 s in all.
  const std::pair<float, float> timeline[] = {{0.12f, 0}, {0.12f, 1.2f}, {0.12f, 0.8f}, {0.13f, 1.1f}, {0.13f, 1.0f}};
  // The steps end at 0.12, 0.24, 0.36, 0.49 and 0.62 s.
  for (auto [duration, scale] : timeline) {
    Run(duration);
    EXPECT_NEAR(ScaleOf(0), scale, 0.03f);
    EXPECT_NEAR(ScaleOf(1), scale, 0.03f) << "the hidden button pulses too";
  }
  Run(0.2f);
  EXPECT_FLOAT_EQ(ScaleOf(0), 1.0f);
}

TEST_F(PlatformControllTest, APulseStartedDuringAnotherRunsAlongsideIt) {
  Build(Platform::Mobile);
  controls()->OnNewItemInView();
  Run(0.36f);  // the first pulse is at 0.8, about to grow again
  controls()->OnNewItemInView();
  // The first pulse is now 0.48 s old and, alone, would be close to 1.1.
  Run(0.12f);
  // The second pulse has shrunk the buttons to nothing, which the first alone never would at 0.48 s.
  EXPECT_NEAR(ScaleOf(0), 0, 0.03f);
  // The second pulse is 0.26 s old here, just past its 1.2 peak.
  Run(0.14f);  // the first pulse ends (0.62 s) while the second goes on
  EXPECT_GT(std::abs(ScaleOf(0) - 1.0f), 0.05f) << "the first pulse ending does not end the second";
  // Ends at 0.98 s, which is the second pulse's start at 0.36 plus its 0.62 s.
  Run(0.36f);
  EXPECT_FLOAT_EQ(ScaleOf(0), 1.0f);
}

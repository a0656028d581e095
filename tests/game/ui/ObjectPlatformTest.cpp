/*
 * Checks that an ObjectPlatform component leaves one of two icons active according to the platform
 * in force, and that without an ApplicationManager in the scene it logs an error and leaves both
 * alone. The scenes are built from JSON, run for one frame, and judged by the icons' active flags.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "game/shell/ApplicationManager.h"
#include "game/ui/ObjectPlatform.h"
#include "tests/game/ui/UiHelpersFixture.h"

namespace uihelpers {
namespace {

// Two icons, both shown, and the switch between them; the bootstrap object is optional.
std::string Scene(bool withBootstrap) {
  std::string objects = R"(
    {"id": "mobile", "name": "TouchIcon"},
    {"id": "desktop", "name": "KeyIcon"},
    {"id": "switch", "name": "Icon", "components": [
      {"type": "ObjectPlatform", "_mobileSprite": "mobile", "_desktopSprite": "desktop"}]})";
  // A bare bootstrap settles the platform and stops at its first missing reference.
  if (withBootstrap) objects += R"(, {"id": "app", "name": "App", "components": [{"type": "ApplicationManager"}]})";
  return R"({"objects": [)" + objects + "]}";
}

struct ObjectPlatformTest : UiHelpersFixture {
  // The launch platform is static and outlives the test, so a Desktop left by the last case would
  // leak into later tests in the same process.
  ~ObjectPlatformTest() override { ApplicationManager::launchPlatform = Platform::Mobile; }
};

TEST_F(ObjectPlatformTest, ShowsTheArtworkOfThePlatformInForce) {
  struct Case {
    Platform platform;
    bool mobileShown;
  };
  for (Case c : std::vector<Case>{{Platform::Mobile, true}, {Platform::Desktop, false}}) {
    // Each case gets its own scene: Load and Obj both work through this pointer, so the icons
    // found below belong to the current case.
    scene = engine.CreateEmptyScene("platform");
    // Set before loading, so the value is in place when the bootstrap and the switch first run.
    ApplicationManager::launchPlatform = c.platform;
    LogCapture log;
    Log::SetQuiet(true);
    Load(Scene(true));
    Frames(1);
    Log::SetQuiet(false);
    EXPECT_EQ(Obj("TouchIcon")->activeSelf(), c.mobileShown) << static_cast<int>(c.platform);
    EXPECT_EQ(Obj("KeyIcon")->activeSelf(), !c.mobileShown) << static_cast<int>(c.platform);
  }
}

TEST_F(ObjectPlatformTest, WithoutTheBootstrapItIsReportedAndTouchesNothing) {
  LogCapture log;
  Log::SetQuiet(true);
  Load(Scene(false));
  Frames(1);
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no ApplicationManager"));
  EXPECT_TRUE(Obj("TouchIcon")->activeSelf());
  EXPECT_TRUE(Obj("KeyIcon")->activeSelf());
}

}  // namespace
}  // namespace uihelpers

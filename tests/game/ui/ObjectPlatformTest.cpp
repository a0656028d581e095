#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/ui/ObjectPlatform.h"
#include "tests/game/ui/UiHelpersFixture.h"

namespace uihelpers {
namespace {

TEST_F(UiHelpersFixture, ObjectPlatformWithoutTheBootstrapIsReportedAndTouchesNothing) {
  LogCapture log;
  Log::SetQuiet(true);
  Load(R"({"objects": [
    {"id": "mobile", "name": "TouchIcon", "active": false},
    {"id": "desktop", "name": "KeyIcon"},
    {"id": "switch", "name": "Icon", "components": [
      {"type": "ObjectPlatform", "_mobileSprite": "mobile", "_desktopSprite": "desktop"}]}]})");
  Frames(1);
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no ApplicationManager"));
  EXPECT_FALSE(Obj("TouchIcon")->activeSelf());
  EXPECT_TRUE(Obj("KeyIcon")->activeSelf());
}

}  // namespace
}  // namespace uihelpers

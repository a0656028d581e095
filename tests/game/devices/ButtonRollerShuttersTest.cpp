// The roller shutter: the close event at the start of the descent, the roll
// times, the shown-while-closed rule and the lesson.
#include <gtest/gtest.h>

#include "game/devices/ButtonRollerShutters.h"
#include "tests/game/kiosk/KioskFixture.h"

namespace kiosk_test {
namespace {

// Works a roller shutter through its button as a player would, by look and hold, and checks the
// sound, the close event, the height and the visibility over time. The shutter starts hidden at
// height 2.4; a use starts the roll, and the tests then let seconds pass and read where it is. The
// counts of events and sounds run on through a whole test, so a second use is judged by the
// totals.
struct ShutterTest : KioskFixture {
  int closes = 0;
  ShutterTest() {
    Add(R"([
      {"id": "shutter", "name": "Shutter", "active": false, "transform": {"position": [0, 2.4, -3]},
       "components": [{"type": "BoxCollider", "size": [2.4, 1, 0.05]}]},
      {"id": "arrow", "name": "Arrow", "active": false, "transform": {"position": [0, 0.3, 0]}},
      {"id": "button", "name": "ShutterButton", "transform": {"position": [1.5, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                      {"type": "ButtonRollerShutters", "_timeForInteract": 0.5,
                       "_shutter": "shutter", "_shutterStartPosition": 2.4, "_arrowCanvas": "arrow"}]}])");
    button()->SetRaycaster(ray());
    Frame();
    button()->ShutterCloseHandler.Subscribe([this] { ++closes; });
  }
  ButtonRollerShutters* button() const { return Get<ButtonRollerShutters>("ShutterButton"); }
  float shutterY() const { return Obj("Shutter")->transform().position().y; }
  bool shown() const { return Obj("Shutter")->activeSelf(); }
  // Holds until the use, then lets go at once (the roll has just begun).
  void Use() {
    // The sound count marks the use, and comparing with the count before lets a second use in the
    // same test be noticed as well.
    int before = played("Shutter");
    LookAt({0, 1.6f, 5});  // the ray offers a thing again only after looking away
    Frame();
    LookAt({1.5f, 1.6f, -2});
    Frame();
    Hold(true);
    // The limit of 60 frames ends the wait if the use never comes, and the checks that follow then
    // fail.
    for (int i = 0; i < 60 && played("Shutter") == before; ++i) Frame();
    Hold(false);
  }
};

TEST_F(ShutterTest, ClosingRaisesTheEventAtTheStartAndRollsDownInTwoSeconds) {
  EXPECT_FALSE(button()->windowClosed());
  Use();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(played("Shutter"), 1);
  EXPECT_TRUE(shown());
  EXPECT_GT(shutterY(), 2.3f) << "the event came before the descent";
  Seconds(1.0f);
  // Still on its way after one of the two seconds: the end is 1.6, which is 0.8 below the start.
  EXPECT_GT(shutterY(), 1.7f);
  Seconds(1.1f);
  EXPECT_NEAR(shutterY(), 1.6f, 1e-3f);
  EXPECT_TRUE(button()->windowClosed());
}

TEST_F(ShutterTest, OpeningRollsUpAndHidesTheShutterOnlyAtTheTop) {
  Use();
  // Longer than the two-second roll, so the next use finds the shutter fully closed and opens it.
  Seconds(2.2f);
  Use();
  EXPECT_EQ(closes, 1) << "opening raises nothing";
  EXPECT_EQ(played("Shutter"), 2);
  Seconds(1.0f);
  EXPECT_TRUE(shown());
  Seconds(1.1f);
  EXPECT_FALSE(shown());
  EXPECT_NEAR(shutterY(), 2.4f, 1e-3f);
}

TEST_F(ShutterTest, UseEndsARunningLesson) {
  button()->ShowLesson();
  EXPECT_TRUE(button()->lessonIsPlay());
  EXPECT_TRUE(Obj("Arrow")->activeSelf());
  Use();
  EXPECT_FALSE(button()->lessonIsPlay());
  EXPECT_FALSE(Obj("Arrow")->activeSelf());
}

}  // namespace
}  // namespace kiosk_test

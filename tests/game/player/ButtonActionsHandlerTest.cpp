/*
 * Plays touch sequences on the Jump button and checks the press, release and click events it
 * raises. Two subscribers append words to one string, so comparing it shows the order as well as
 * missing or doubled events. The table cases share one button, so each sequence has to leave it
 * released for the next.
 */
#include <gtest/gtest.h>

#include "game/player/ButtonActionsHandler.h"
#include "tests/game/player/ControlsFixture.h"

using namespace controls_test;

namespace {
struct ButtonActionsHandlerTest : ControlsFixture {
  ButtonActionsHandler* jump = nullptr;
  std::string log;
  void SetUp() override {
    Build(Platform::Mobile);
    jump = button("Jump");
    jump->PointerDownHandler.Subscribe([this] { log += "down "; });
    jump->PointerUpHandler.Subscribe([this] { log += "up "; });
  }
};
}  // namespace

TEST_F(ButtonActionsHandlerTest, PressAndReleaseSequences) {
  using Step = std::function<void(ButtonActionsHandlerTest&)>;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* log;
  };
  auto down = [](Vec2 p) { return Step([p](ButtonActionsHandlerTest& t) { t.Down(1, p); }); };
  auto move = [](Vec2 p) { return Step([p](ButtonActionsHandlerTest& t) { t.MoveTo(1, p); }); };
  auto up = [](Vec2 p) { return Step([p](ButtonActionsHandlerTest& t) { t.Up(1, p); }); };
  auto active = [](bool on) { return Step([on](ButtonActionsHandlerTest& t) { t.jump->gameObject().SetActive(on); }); };
  // Both events go into a single frame, whereas the Down and Up helpers each run a frame of their
  // own.
  auto tapInOneFrame = Step([](ButtonActionsHandlerTest& t) {
    t.Frame([](Input& in) {
      in.TouchDown(1, JUMP);
      in.TouchUp(1, JUMP);
    });
  });
  // A press that began on the button gives exactly one up, whether it ends by lift, slide or
  // disabling. In the disabled case the finger lifts while the button is inactive, and that must
  // not add a second up.
  const Case cases[] = {
      {"tap", {down(JUMP), up(JUMP)}, "down up "},
      {"press and lift within one frame", {tapInOneFrame}, "down up "},
      {"slide off, then lift elsewhere", {down(JUMP), move(NOWHERE), up(NOWHERE)}, "down up "},
      {"slide off and back, then lift on it", {down(JUMP), move(NOWHERE), move(JUMP), up(JUMP)}, "down up "},
      {"pressed elsewhere, slid over it and lifted", {down(NOWHERE), move(JUMP), up(JUMP)}, ""},
      {"disabled while pressed", {down(JUMP), active(false), up(JUMP), active(true)}, "down up "},
      {"disabled while not pressed", {active(false), active(true)}, ""},
  };
  for (const Case& c : cases) {
    log.clear();
    for (auto& s : c.steps) s(*this);
    EXPECT_EQ(log, c.log) << c.what;
    EXPECT_FALSE(jump->clicked()) << c.what;
  }
}

TEST_F(ButtonActionsHandlerTest, ClickStillWorksAsOnAPlainButton) {
  int clicks = 0;
  jump->onClick.Subscribe([&] { ++clicks; });
  Down(1, JUMP);
  Up(1, JUMP);
  EXPECT_EQ(clicks, 1);
  Down(1, JUMP);
  MoveTo(1, NOWHERE);
  Up(1, NOWHERE);
  EXPECT_EQ(clicks, 1) << "a press slid off is no click";
}

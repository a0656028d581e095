// The browser backend's translation of recorded browser events into the
// engine's input: finger numbering, coordinates (CSS pixels from the top-left
// to drawable pixels from the bottom-left at the device pixel ratio), the mouse
// as a finger in the touch scheme, key codes, and letting go on blur.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/web/WebInput.h"

using namespace engine;
using K = WebInputEvent::Kind;

namespace {

WebInputEvent Touch(K kind, long id, float x, float y) {
  WebInputEvent e;
  e.kind = kind;
  e.id = id;
  e.x = x;
  e.y = y;
  return e;
}

WebInputEvent Mouse(K kind, long button, float x, float y, float dx = 0, float dy = 0) {
  WebInputEvent e = Touch(kind, button, x, y);
  e.dx = dx;
  e.dy = dy;
  return e;
}

WebInputEvent KeyEvent(K kind, const char* code, bool repeat = false) {
  WebInputEvent e;
  e.kind = kind;
  e.code = code;
  e.repeat = repeat;
  return e;
}

// A 960x540 CSS canvas on a screen of pixel ratio 2.
struct WebInputTest : ::testing::Test {
  WebInput web;
  Input in;
  void SetUp() override {
    web.SetSizes(960, 540, 1920, 1080);
    in.SetScreenSize({1920, 1080});
  }
  void Frame(const std::vector<WebInputEvent>& events) {
    in.BeginFrame();
    web.Apply(events, in);
  }
  const engine::Touch* Finger(int id) const {
    for (const auto& t : in.touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  }
};

TEST_F(WebInputTest, TwoFingersAtOnceGetTheLowestFreeIdsAndPixelsFromTheBottomLeft) {
  // Browser identifiers are arbitrary; the game sees 0 and 1, as on a phone.
  Frame({Touch(K::TouchStart, 17, 100, 400), Touch(K::TouchStart, 4, 700, 200)});
  ASSERT_EQ(in.touchCount(), 2);
  ASSERT_NE(Finger(0), nullptr);
  ASSERT_NE(Finger(1), nullptr);
  EXPECT_FLOAT_EQ(Finger(0)->position.x, 200);
  EXPECT_FLOAT_EQ(Finger(0)->position.y, 1080 - 800);
  EXPECT_FLOAT_EQ(Finger(1)->position.x, 1400);
  EXPECT_FLOAT_EQ(Finger(1)->position.y, 1080 - 400);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Began);

  // The stick finger pushes up while the look finger drags: both in one frame.
  Frame({Touch(K::TouchMove, 17, 100, 350), Touch(K::TouchMove, 4, 720, 200)});
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(Finger(0)->deltaPosition.y, 100);  // up the screen is up in the game
  EXPECT_FLOAT_EQ(Finger(1)->deltaPosition.x, 40);

  // The first finger lifts; a new finger takes the freed id 0, not 2.
  Frame({Touch(K::TouchEnd, 17, 100, 350)});
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Ended);
  Frame({Touch(K::TouchStart, 99, 10, 10)});
  ASSERT_NE(Finger(0), nullptr);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Began);
  EXPECT_EQ(web.fingersDown(), 2u);

  // Cancelled (the browser took the gesture): ends as canceled; unknown fingers are ignored.
  Frame({Touch(K::TouchCancel, 4, 720, 200), Touch(K::TouchMove, 12345, 0, 0), Touch(K::TouchEnd, 555, 0, 0)});
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Canceled);
  EXPECT_EQ(web.fingersDown(), 1u);
}

TEST_F(WebInputTest, TheMouseIsAFingerOnlyInTheTouchScheme) {
  struct Case {
    bool touchScheme;
    int touchesAfterPress;
  };
  for (Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.touchScheme ? "touch scheme" : "desktop scheme");
    WebInput w;
    w.SetSizes(960, 540, 1920, 1080);
    w.SetTouchScheme(c.touchScheme);
    Input i;
    i.BeginFrame();
    w.Apply({Mouse(K::MouseDown, 0, 480, 270)}, i);
    EXPECT_TRUE(i.GetMouseButtonDown(0));
    EXPECT_EQ(i.touchCount(), c.touchesAfterPress);
    i.BeginFrame();
    w.Apply({Mouse(K::MouseMove, 0, 490, 260, 10, -10)}, i);
    // Movement in drawable pixels with y up (what pointer lock reports for mouse look).
    EXPECT_FLOAT_EQ(i.mouseDelta().x, 20);
    EXPECT_FLOAT_EQ(i.mouseDelta().y, 20);
    EXPECT_FLOAT_EQ(i.mousePosition().y, 1080 - 520);
    if (c.touchScheme) EXPECT_EQ(i.GetTouch(0).phase, TouchPhase::Moved);
    i.BeginFrame();
    w.Apply({Mouse(K::MouseUp, 0, 490, 260)}, i);
    EXPECT_TRUE(i.GetMouseButtonUp(0));
    if (c.touchScheme) EXPECT_EQ(i.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(w.fingersDown(), 0u);
  }
  // The browser numbers the middle button 1 and the right one 2; the engine the other way round.
  Frame({Mouse(K::MouseDown, 2, 0, 0), Mouse(K::MouseDown, 1, 0, 0)});
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_TRUE(in.GetMouseButtonDown(2));
}

TEST_F(WebInputTest, KeyCodesMapToTheGamesKeys) {
  struct Case {
    const char* code;
    Key key;
  };
  const Case cases[] = {
      {"KeyA", Key::A},           {"KeyZ", Key::Z},          {"Digit0", Key::Alpha0},    {"Digit9", Key::Alpha9},
      {"F1", Key::F1},            {"F12", Key::F12},         {"F13", Key::None},         {"F0", Key::None},
      {"Space", Key::Space},      {"Enter", Key::Return},    {"NumpadEnter", Key::Return}, {"Escape", Key::Escape},
      {"ShiftLeft", Key::LeftShift}, {"ControlRight", Key::RightControl}, {"ArrowUp", Key::UpArrow},
      {"Equal", Key::Equals},     {"NumpadAdd", Key::KeypadPlus}, {"Keya", Key::None}, {"KeyAB", Key::None},
      {"Fx", Key::None},          {"", Key::None},           {"MetaLeft", Key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(WebInput::MapCode(c.code), c.key) << '"' << c.code << '"';
}

TEST_F(WebInputTest, AKeyTappedBetweenFramesCountsOnceAndRepeatsAreNotPresses) {
  // Both events came in while the last frame was being drawn.
  Frame({KeyEvent(K::KeyDown, "KeyE"), KeyEvent(K::KeyUp, "KeyE")});
  EXPECT_TRUE(in.GetKeyDown(Key::E));
  EXPECT_FALSE(in.GetKey(Key::E));
  Frame({KeyEvent(K::KeyDown, "KeyW")});
  Frame({KeyEvent(K::KeyDown, "KeyW", /*repeat=*/true)});
  EXPECT_TRUE(in.GetKey(Key::W));
  EXPECT_FALSE(in.GetKeyDown(Key::W));
}

TEST_F(WebInputTest, BlurLetsGoOfKeysFingersAndTheMouseFinger) {
  Frame({KeyEvent(K::KeyDown, "KeyW"), Touch(K::TouchStart, 3, 10, 10), Mouse(K::MouseDown, 0, 50, 50)});
  EXPECT_EQ(web.fingersDown(), 2u);
  WebInputEvent blur;
  blur.kind = K::Blur;
  Frame({blur});
  EXPECT_FALSE(in.GetKey(Key::W));
  EXPECT_EQ(web.fingersDown(), 0u);
  // After coming back, a new finger starts again at 0.
  Frame({Touch(K::TouchStart, 8, 10, 10)});
  ASSERT_NE(Finger(0), nullptr);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Began);
}

}  // namespace

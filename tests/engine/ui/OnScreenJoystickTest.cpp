/*
 * Checks an on-screen stick from the finger's touch to the direction the game reads and the handle
 * the player sees. The fixture loads one stick, finds its parts and runs a first layout; the tests
 * then send touches with a finger number and read the direction and the handle's position.
 * Directions are fractions of the stick's radius, while handle positions are in canvas units, so
 * the two are compared separately. The shaping of the value is a static function and is tested
 * with a table, without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiFixture.h"

using namespace uitest;
using Axes = OnScreenJoystick::AxisOptions;

namespace {
// A 300-unit stick whose centre sits at (300, 300) on a 1920x1080 screen
// (canvas scale 1), radius 150, with a handle at its centre.
const char* kStickScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
   "children": [
     {"id": "stick", "name": "Stick",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300], "sizeDelta": [300, 300]},
      "components": [{"type": "Image"}, {"type": "OnScreenJoystick", "_handle": "handle", "_deadZone": 0.1}],
      "children": [
        {"id": "handle", "name": "Handle", "rectTransform": {"sizeDelta": [100, 100]},
         "components": [{"type": "Image"}]}]}]}]})";

// In screen pixels, and true only at canvas scale 1. The test at half scale uses its own centre.
constexpr Vec2 kCentre{300, 300};

// The two pointers belong to the scene loaded in SetUp and are looked up anew for each test.
struct OnScreenJoystickTest : UiFixture {
  OnScreenJoystick* stick = nullptr;
  RectTransform* handle = nullptr;
  void SetUp() override {
    Load(kStickScene);
    stick = Get<OnScreenJoystick>("Canvas/Stick");
    handle = dynamic_cast<RectTransform*>(&Obj("Canvas/Stick/Handle")->transform());
    ASSERT_NE(handle, nullptr);
    Frame();  // first layout
  }
};

void ExpectVec(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}
}  // namespace

// The steps form a single gesture of finger 1, so they cannot be reordered or run alone.
TEST_F(OnScreenJoystickTest, DragFollowsTheFingerUpToTheRimAndIsTouchedUntilTheFingerLifts) {
  struct Step {
    const char* what;
    enum { Down, Move, Up } kind;
    Vec2 offset;  // finger, relative to the stick's centre (pixels)
    bool touched;
    Vec2 value;
    Vec2 handleAt;
  };
  // The value is the offset divided by the radius of 150: (-30, 120) gives (-0.2, 0.8). Past the
  // rim the length is cut to 1 and the direction kept, so (-300, -300) becomes -0.7071 on each
  // axis and puts the handle at -106.07. The offset (10, 5) is only about 0.075 of the radius,
  // below the dead zone of 0.1, so the value is zero although the handle follows.
  const Step steps[] = {
      {"press right of centre", Step::Down, {75, 0}, true, {0.5f, 0}, {75, 0}},
      {"drag up and left", Step::Move, {-30, 120}, true, {-0.2f, 0.8f}, {-30, 120}},
      {"beyond the rim: clamped", Step::Move, {600, 0}, true, {1, 0}, {150, 0}},
      {"diagonal beyond the rim",
       Step::Move,
       {-300, -300},
       true,
       {-0.70710678f, -0.70710678f},
       {-106.066017f, -106.066017f}},
      {"inside the dead zone: zero, handle still on the finger", Step::Move, {10, 5}, true, {0, 0}, {10, 5}},
      {"lifted far away from the stick", Step::Up, {900, 500}, false, {0, 0}, {10, 5}},
  };
  for (const Step& s : steps) {
    Vec2 p = kCentre + s.offset;
    if (s.kind == Step::Down) Down(1, p);
    if (s.kind == Step::Move) MoveTo(1, p);
    if (s.kind == Step::Up) Up(1, p);
    EXPECT_EQ(stick->IsTouched(), s.touched) << s.what;
    ExpectVec(stick->Direction(), s.value, s.what);
    // After the lift the handle is on its way back, so its place is not compared there.
    if (s.kind != Step::Up) ExpectVec(handle->anchoredPosition(), s.handleAt, s.what);
  }
}

TEST_F(OnScreenJoystickTest, ReleasedHandleSpringsBackToTheCentre) {
  Down(1, kCentre + Vec2{150, 0});
  Up(1, kCentre + Vec2{150, 0});
  EXPECT_EQ(stick->Direction(), Vec2{}) << "the value drops at once";
  float last = handle->anchoredPosition().Length();
  EXPECT_GT(last, 50) << "the handle does not jump back";
  int frames = 0;
  // The handle has to reach exactly zero, not just come near it, and get closer in every frame.
  // The limit of 120 ends the loop if it never arrives.
  while (handle->anchoredPosition().Length() > 0 && frames < 120) {
    Frame();
    float now = handle->anchoredPosition().Length();
    EXPECT_LT(now, last) << "frame " << frames;
    last = now;
    ++frames;
  }
  EXPECT_EQ(handle->anchoredPosition(), Vec2{});
  EXPECT_LT(frames, 30) << "settles within half a second";
}

// Finger 1 holds the stick at 75/150 = 0.5 upwards throughout, so any influence of finger 2 would
// show as a sideways value or an early release.
TEST_F(OnScreenJoystickTest, OnlyTheFingerThatPressedDrivesIt) {
  Down(1, kCentre + Vec2{0, 75});
  Down(2, kCentre + Vec2{-75, 0});  // a second finger lands on the stick
  ExpectVec(stick->Direction(), {0, 0.5f}, "second finger ignored");
  MoveTo(2, kCentre + Vec2{-150, 0});
  ExpectVec(stick->Direction(), {0, 0.5f}, "second finger's drag ignored");
  Up(2, kCentre + Vec2{-150, 0});
  EXPECT_TRUE(stick->IsTouched()) << "the second finger lifting does not release it";
  Up(1, kCentre);
  EXPECT_FALSE(stick->IsTouched());
}

// No frame runs after the stick is switched off. The touch, the value and the handle must all be
// reset at once, without the spring-back that follows a normal release.
TEST_F(OnScreenJoystickTest, DisablingAHeldStickLetsGo) {
  Down(1, kCentre + Vec2{100, 0});
  ASSERT_TRUE(stick->IsTouched());
  Obj("Canvas/Stick")->SetActive(false);
  EXPECT_FALSE(stick->IsTouched());
  EXPECT_EQ(stick->Direction(), Vec2{});
  EXPECT_EQ(handle->anchoredPosition(), Vec2{});
}

// The unwanted axis is dropped before the dead zone is measured: (0.5, 0.05) with vertical only
// leaves 0.05 and gives zero. The edge itself is still dead, and values beyond it are not
// stretched, so 0.11 stays 0.11. A snapped axis becomes -1, 0 or 1 independently of the other, so
// a snapped diagonal is (-1, 1), longer than 1.
TEST(OnScreenJoystickShape, DeadZoneAxesAndSnapping) {
  struct Case {
    const char* what;
    Vec2 offset;
    float deadZone;
    Axes axes;
    bool snapX, snapY;
    Vec2 want;
  };
  const Case cases[] = {
      {"analogue", {0.3f, -0.4f}, 0.1f, Axes::Both, false, false, {0.3f, -0.4f}},
      {"on the dead zone's edge", {0.1f, 0}, 0.1f, Axes::Both, false, false, {0, 0}},
      {"just outside the dead zone", {0.11f, 0}, 0.1f, Axes::Both, false, false, {0.11f, 0}},
      {"clamped to the rim", {3, 4}, 0.1f, Axes::Both, false, false, {0.6f, 0.8f}},
      {"horizontal only", {0.5f, 0.7f}, 0.1f, Axes::Horizontal, false, false, {0.5f, 0}},
      {"vertical only", {0.5f, 0.7f}, 0.1f, Axes::Vertical, false, false, {0, 0.7f}},
      {"vertical only, small sideways push is dead", {0.5f, 0.05f}, 0.1f, Axes::Vertical, false, false, {0, 0}},
      {"snap: near the x axis", {0.6f, 0.2f}, 0.1f, Axes::Both, true, true, {1, 0}},
      {"snap: diagonal", {-0.4f, 0.45f}, 0.1f, Axes::Both, true, true, {-1, 1}},
      {"snap: near straight down", {0.1f, -0.5f}, 0.1f, Axes::Both, true, true, {0, -1}},
      {"snap x only keeps y analogue", {0.4f, 0.45f}, 0.1f, Axes::Both, true, false, {1, 0.45f}},
      {"snap inside the dead zone stays zero", {0.05f, 0.05f}, 0.1f, Axes::Both, true, true, {0, 0}},
  };
  for (const Case& c : cases)
    ExpectVec(OnScreenJoystick::Shape(c.offset, c.deadZone, c.axes, c.snapX, c.snapY), c.want, c.what);
}

TEST_F(OnScreenJoystickTest, ValuesAreFractionsOfTheRadiusAtAnyCanvasScale) {
  engine.input().SetScreenSize({960, 540});  // canvas scale 0.5: centre (150, 150), radius 75 pixels
  Frame();
  // The offset (37.5, -75) over the radius of 75 is (0.5, -1), whose length is sqrt(1.25).
  // Clamping divides both parts by it.
  Down(1, {150 + 37.5f, 150 - 75});
  ExpectVec(stick->Direction(), {0.5f / std::sqrt(1.25f), -1.0f / std::sqrt(1.25f)}, "clamped diagonal at half scale");
  MoveTo(1, {150 + 37.5f, 150});
  ExpectVec(stick->Direction(), {0.5f, 0}, "half way right");
  // The finger is 37.5 pixels out, which at scale 0.5 is 75 canvas units.
  ExpectVec(handle->anchoredPosition(), {75, 0}, "the handle moves in canvas units");
}

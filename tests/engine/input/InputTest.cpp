/*
 * Feeds hand-made device events to an Input and checks what the game-side queries answer.
 * BeginFrame is the frame boundary: it ends one-frame edges such as down and up, zeroes movement
 * deltas and drops ended touches, while held state carries over. The key, touch and mouse tests
 * therefore open a frame, send events, query, then open the next frame to see what remains. The
 * gamepad tests also call the static dead-zone functions directly and check when the pad counts as
 * in use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/input/Input.h"

using namespace engine;

TEST(InputTest, KeysAreDownAndUpForOneFrameOnly) {
  Input in;
  in.BeginFrame();
  in.KeyDown(Key::W);
  in.KeyDown(Key::W);  // auto-repeat is not a new press
  EXPECT_TRUE(in.GetKeyDown(Key::W));
  EXPECT_TRUE(in.GetKey(Key::W));
  in.BeginFrame();
  EXPECT_FALSE(in.GetKeyDown(Key::W));
  EXPECT_TRUE(in.GetKey(Key::W));
  in.KeyUp(Key::W);
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_FALSE(in.GetKey(Key::W));
  in.BeginFrame();
  EXPECT_FALSE(in.GetKeyUp(Key::W));
  // A press and release inside one frame still counts as both.
  in.KeyDown(Key::Q);
  in.KeyUp(Key::Q);
  EXPECT_TRUE(in.GetKeyDown(Key::Q));
  EXPECT_TRUE(in.GetKeyUp(Key::Q));
  EXPECT_FALSE(in.GetKey(Key::Q));
}

TEST(InputTest, TouchPhasesFollowTheFinger) {
  Input in;
  in.BeginFrame();
  in.TouchDown(3, {100, 100});
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  in.BeginFrame();
  // No event arrived in this frame, so BeginFrame alone has to turn Began into Stationary.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  in.TouchMove(3, {130, 90});
  in.TouchMove(3, {150, 80});
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  // The delta runs from where the frame began, not from the last event: x goes 100, 130, 150 for
  // +50 and y goes 100, 90, 80 for -20.
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{50, -20})) << "moves within a frame add up";
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{0, 0}));
  in.TouchUp(3, {150, 80});
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0) << "ended touches leave at the next frame";
}

TEST(InputTest, MouseAxesAndLosingFocusReleasesEverything) {
  Input in;
  in.BeginFrame();
  in.MouseMove({10, 10}, {4, -2});
  in.MouseMove({12, 9}, {2, -1});
  // Both moves fall in one frame, so the relative parts are summed before scaling: 4 + 2 = 6 and
  // -2 + -1 = -3. The absolute positions play no part in the axes.
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 6 * in.mouseAxisScale);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -3 * in.mouseAxisScale);
  EXPECT_FLOAT_EQ(in.GetAxis("Nothing"), 0);
  in.KeyDown(Key::LeftShift);
  in.MouseButton(0, true);
  in.TouchDown(1, {5, 5});
  // The key, button and touch have to be held over a frame boundary, so that the up edges and the
  // Canceled phase below can only come from ReleaseAll.
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0);
  in.ReleaseAll();
  EXPECT_FALSE(in.GetKey(Key::LeftShift));
  EXPECT_TRUE(in.GetKeyUp(Key::LeftShift));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  // A canceled touch is still listed in the frame it was canceled in, which lets the game see the
  // phase.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(KeyFromName(KeyName(Key::Minus)), Key::Minus);
  EXPECT_EQ(KeyFromName("NotAKey"), Key::None);
}

TEST(InputTest, GamepadSticksAndTriggersPassTheirDeadZones) {
  // raw stick -> what the game reads, y up.
  struct Case {
    const char* what;
    Vec2 raw;
    Vec2 expected;
  };
  const float dz = Input::STICK_DEAD_ZONE, full = Input::STICK_FULL_TILT;
  // The length of the stick vector is rescaled from the span between dz and full to 0..1. Being
  // 0.0071 past dz gives 0.01, so that span is about 0.71. The worn stick has length sqrt(0.15² +
  // 0.16²), about 0.22, which is still inside the zone. The diagonal has length 0.849 and comes
  // out at 0.857, or 0.6061 on each axis.
  const std::vector<Case> cases = {
      {"at rest", {0, 0}, {0, 0}},
      {"a worn stick resting off centre", {0.15f, -0.16f}, {0, 0}},
      {"just inside the dead zone", {0, dz - 0.001f}, {0, 0}},
      {"just past it: small, no jump", {0, dz + 0.0071f}, {0, 0.01f}},
      {"halfway out, straight right", {(dz + full) / 2, 0}, {0.5f, 0}},
      {"full tilt reaches 1", {0, full}, {0, 1}},
      {"beyond full tilt stays 1", {-1, 0}, {-1, 0}},
      {"diagonal keeps its direction", {0.6f, 0.6f}, {0.6061f, 0.6061f}},
  };
  for (auto& c : cases) {
    Vec2 got = Input::ApplyStickDeadZone(c.raw);
    EXPECT_NEAR(got.x, c.expected.x, 2e-3f) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 2e-3f) << c.what;
  }
  EXPECT_EQ(Input::ApplyTriggerDeadZone(0.1f), 0);
  // Triggers are rescaled past their dead zone too: a raw 0.56 reads as half pulled, not as 0.56.
  EXPECT_NEAR(Input::ApplyTriggerDeadZone(0.56f), 0.5f, 1e-3f);
  EXPECT_EQ(Input::ApplyTriggerDeadZone(1), 1);

  // Through the Input: each stick on its own axes, dead-zoned as one stick.
  Input in;
  in.SetGamepadConnected(true);
  in.SetGamepadAxis(GamepadAxis::RightX, 0.2f);
  in.SetGamepadAxis(GamepadAxis::RightY, 0.2f);  // length 0.28: out of the zone together
  EXPECT_GT(in.GetGamepadAxis(GamepadAxis::RightX), 0);
  EXPECT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), 0);
  EXPECT_EQ(in.GetGamepadAxisRaw(GamepadAxis::RightY), 0.2f);
  in.SetGamepadAxis(GamepadAxis::RightTrigger, 0.7f);
  EXPECT_TRUE(in.GetGamepadTriggerDown(GamepadAxis::RightTrigger, 0.5f));
  in.BeginFrame();
  // The trigger edge needs a crossing of the threshold within the frame. At 0.7 it was already
  // above 0.5 when this frame began.
  EXPECT_FALSE(in.GetGamepadTriggerDown(GamepadAxis::RightTrigger, 0.5f)) << "held, not pressed again";
  in.SetGamepadAxis(GamepadAxis::LeftX, std::nanf(""));
  // NaN is unequal to everything, itself included, so this passes only if the reading was replaced
  // by a real zero.
  EXPECT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), 0) << "a broken reading is no push";
}

TEST(InputTest, GamepadInUseUntilAnotherDeviceIsTouched) {
  struct Case {
    const char* what;
    std::function<void(Input&)> other;
  };
  const std::vector<Case> cases = {
      {"a touch", [](Input& in) { in.TouchDown(0, {500, 500}); }},
      {"a key", [](Input& in) { in.KeyDown(Key::W); }},
      {"a mouse button", [](Input& in) { in.MouseButton(0, true); }},
      {"the mouse moved", [](Input& in) { in.MouseMove({10, 10}, {3, 0}); }},
      {"the pad pulled out", [](Input& in) { in.SetGamepadConnected(false); }},
  };
  for (auto& c : cases) {
    // A fresh Input for each case keeps one device's use from leaking into the next.
    Input in;
    in.SetGamepadConnected(true);
    EXPECT_FALSE(in.gamepadInUse()) << c.what << ": plugged in is not yet in use";
    in.SetGamepadAxis(GamepadAxis::LeftX, 0.1f);
    EXPECT_FALSE(in.gamepadInUse()) << c.what << ": a stick inside its dead zone is not a push";
    in.SetGamepadButton(GamepadButton::X, true);
    EXPECT_TRUE(in.gamepadInUse()) << c.what;
    in.BeginFrame();
    c.other(in);
    EXPECT_FALSE(in.gamepadInUse()) << c.what;
    in.SetGamepadAxis(GamepadAxis::RightY, -0.9f);
    // Comparing with gamepadConnected covers all cases in one line: the first four still have a
    // pad, so the push makes both true, while after the unplugging both stay false.
    EXPECT_EQ(in.gamepadInUse(), in.gamepadConnected()) << c.what << ": a push takes it back";
  }
  // Rumble is asked for by the game and taken once by the backend.
  Input in;
  GamepadRumble r;
  EXPECT_FALSE(in.TakeGamepadRumble(r));
  in.RequestGamepadRumble(2, 0.5f, 0.3f);
  ASSERT_TRUE(in.TakeGamepadRumble(r));
  EXPECT_EQ(r.lowFrequency, 1) << "clamped to the motor's range";
  // The first take emptied the request, so one request never reaches the motors twice.
  EXPECT_FALSE(in.TakeGamepadRumble(r));
}

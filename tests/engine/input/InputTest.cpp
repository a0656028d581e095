#include <gtest/gtest.h>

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
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  in.TouchMove(3, {130, 90});
  in.TouchMove(3, {150, 80});
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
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
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 6 * in.mouseAxisScale);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -3 * in.mouseAxisScale);
  EXPECT_FLOAT_EQ(in.GetAxis("Nothing"), 0);
  in.KeyDown(Key::LeftShift);
  in.MouseButton(0, true);
  in.TouchDown(1, {5, 5});
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0);
  in.ReleaseAll();
  EXPECT_FALSE(in.GetKey(Key::LeftShift));
  EXPECT_TRUE(in.GetKeyUp(Key::LeftShift));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(KeyFromName(KeyName(Key::Minus)), Key::Minus);
  EXPECT_EQ(KeyFromName("NotAKey"), Key::None);
}

/*
 * Checks how look input turns the player's body and tilts its camera. The fixture builds a
 * controls scene for one platform, spawns a player through PlayerFactory and puts a scripted
 * source in place of the real one; a test then sets a look value, runs frames and reads the
 * heading from the body and the pitch from the look component. Two tests pass a null source
 * instead, so that mouse or touch events drive the look. Angles build up within a test, so a step
 * starts where the last one ended.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/player/PlayerFactory.h"
#include "game/shell/ComfortSettings.h"
#include "tests/game/player/ControlsFixture.h"
#include "tests/support/ScriptedInput.h"

using namespace controls_test;

namespace {
using LookOnlyInput = ScriptedInput;  // only its look is set

// Heading in degrees, clockwise from -Z seen from above (to the right is positive).
float Heading(const Transform& t) {
  // Forward (0, 0, -1) gives atan2(0, 1) = 0 and forward (1, 0, 0) gives atan2(1, 0) = 90. The
  // result stays within -180 to 180, so subtracting two headings gives the turn only if it does
  // not cross that seam.
  Vec3 f = t.forward();
  return std::atan2(f.x, -f.z) * RAD2DEG;
}

struct LookTest : ControlsFixture {
  FirstPersonCharacter* body = nullptr;
  FirstPersonCharacterLookInput* look = nullptr;
  LookOnlyInput input;
  Platform platform = Platform::Mobile;

  void SetUp() override {
    Build(platform);
    SceneObject* floor = scene->CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    SceneObject* point = scene->CreateObject("Spawn");
    auto* factory = scene->CreateObject("Factory")->AddComponent<PlayerFactory>();
    factory->SetTemplate({"templates/player.json"});
    body = factory->SpawnOfflinePlayer(&point->transform());
    ASSERT_NE(body, nullptr);
    look = body->gameObject().GetComponent<FirstPersonCharacterLookInput>();
    ASSERT_NE(look, nullptr);
    look->SetMovementInput(&input);
  }
  // Frames with the given look input each frame.
  void Look(Vec2 v, int frames = 1) {
    // The value stays set for all the frames, so the turn is applied once per frame, and is then
    // cleared so that later frames do not go on turning.
    input.look = v;
    Frames(frames);
    input.look = {};
  }
};
struct DesktopLookTest : LookTest {
  void SetUp() override {
    platform = Platform::Desktop;
    LookTest::SetUp();
    look->SetMovementInput(nullptr);  // the keyboard-and-mouse source
  }
};
}  // namespace

TEST_F(DesktopLookTest, TheMouseTurnsTheViewOnlyWhileTheCursorIsCaptured) {
  const float heading = Heading(body->transform());
  for (CursorLockMode free : {CursorLockMode::Confined, CursorLockMode::None}) {
    engine.input().cursorLockState = free;  // free for clicking, as at the start
    Frame([](Input& in) { in.MouseMove({700, 400}, {40, 20}); });
    EXPECT_FLOAT_EQ(Heading(body->transform()), heading) << "a free cursor moves over the screen only";
    EXPECT_EQ(look->pitch(), 0.0f);
  }
  engine.input().cursorLockState = CursorLockMode::Locked;
  Frame([](Input& in) { in.MouseMove({640, 360}, {40, 0}); });
  // 40 px is a "Mouse X" of 4, half of it with the defaults.
  EXPECT_NEAR(Heading(body->transform()) - heading, 2, 1e-3f);
}

TEST_F(LookTest, YawAndPitchFollowSensitivityScaleAndInversion) {
  // The yaw change is look.x * mouseSensitivity.x * sens; the pitch change is look.y *
  // mouseSensitivity.y * sens, negated when invert is set. In the per-axis case, yaw is 2 * 3 *
  // 0.5 = 3 and pitch is -(2 * 0.5 * 0.5) = -0.5.
  struct Case {
    const char* what;
    Vec2 look;
    bool invert;
    Vec2 mouseSensitivity;
    float sens;
    float yaw, pitch;  // degrees of change
  };
  const Case cases[] = {
      {"swipe up 10 px (input 2) with the defaults", {0, 2}, true, {1, 1}, 0.5f, 0, -1},
      {"mouse axis 1 to the right", {1, 0}, true, {1, 1}, 0.5f, 0.5f, 0},
      {"not inverted", {0, 2}, false, {1, 1}, 0.5f, 0, 1},
      {"per-axis sensitivity", {2, 2}, true, {3, 0.5f}, 0.5f, 3, -0.5f},
      {"full scale", {-4, -1}, true, {1, 1}, 1.0f, -4, 1},
  };
  for (const Case& c : cases) {
    look->invertLook = c.invert;
    look->mouseSensitivity = c.mouseSensitivity;
    look->SetSensValue(c.sens);
    // The cases share one body, so the change is measured from here. The pitch runs through -1,
    // -1, 0, -0.5 and 0.5, far from the 80 degree limit that would cut a step short.
    float heading = Heading(body->transform()), pitch = look->pitch();
    Look(c.look);
    EXPECT_NEAR(Heading(body->transform()) - heading, c.yaw, 1e-3f) << c.what;
    EXPECT_NEAR(look->pitch() - pitch, c.pitch, 1e-4f) << c.what;
  }
}

TEST_F(LookTest, PitchStaysWithinEightyDegreesAndTiltsTheCamera) {
  // With the defaults each frame adds 50 * 0.5 = 25 degrees: 25, 50, 75, then 80. The remaining
  // frames show that it stays there.
  Look({0, -50}, 30);  // long downward swipes: pitch grows (looks down)
  EXPECT_FLOAT_EQ(look->pitch(), 80);
  Transform* cam = &body->gameObject().GetComponentInChildren<Camera>()->transform();
  EXPECT_NEAR(cam->forward().y, -std::sin(80 * DEG2RAD), 1e-4f) << "looks down at 80 degrees";
  look->maxPitch = 170;  // the rule uses its own limits
  Look({0, 50}, 60);
  EXPECT_FLOAT_EQ(look->pitch(), -80);
  EXPECT_NEAR(cam->forward().y, std::sin(80 * DEG2RAD), 1e-4f) << "looks up at 80 degrees";
}

TEST_F(LookTest, NothingTurnsWhileDisabledAtZeroSensitivityOrForTheBodyWhileHeldStill) {
  float heading = Heading(body->transform());
  look->DisableCameraRotate();
  Look({5, 5}, 5);
  EXPECT_FLOAT_EQ(Heading(body->transform()), heading);
  EXPECT_FLOAT_EQ(look->pitch(), 0);
  // Turned on again first, or the zero-sensitivity check below would pass for the wrong reason.
  // The sensitivity is put back before ForbidPlay likewise.
  look->EnableCameraRotate();

  look->SetSensValue(0);
  EXPECT_FLOAT_EQ(look->GetSensValue(), 0);
  Look({5, 5}, 5);
  EXPECT_FLOAT_EQ(Heading(body->transform()), heading);
  EXPECT_FLOAT_EQ(look->pitch(), 0);
  look->SetSensValue(0.5f);

  body->ForbidPlay();
  Look({5, 0}, 5);
  EXPECT_FLOAT_EQ(Heading(body->transform()), heading) << "a body held still does not turn";
}

TEST_F(LookTest, TouchSwipesTurnThroughTheRealSource) {
  look->SetMovementInput(nullptr);  // back to PlatformControll's touch source
  float heading = Heading(body->transform());
  // The landing frame gives no look and the lift is at the last position, (1300, 500), so only the
  // ten moves count.
  Down(1, {1200, 400});
  for (int k = 1; k <= 10; ++k) MoveTo(1, {1200.0f + 10 * k, 400.0f + 10 * k});
  Up(1, {1300, 500});
  // Ten frames of 10 px: input 2 each, half of it with the defaults.
  EXPECT_NEAR(Heading(body->transform()) - heading, 10, 1e-3f);
  // Moving up the screen raises y, and the default inversion turns that into a lower pitch.
  EXPECT_NEAR(look->pitch(), -10, 1e-4f);
}

TEST_F(LookTest, ThePlayersInvertedLookTurnsTheVerticalAxisOverAndIsKept) {
  // The same upward swipe, with the comfort setting off and on.
  auto pitchAfterSwipeUp = [&] {
    // The change is returned because the second swipe starts where the first ended. With the
    // defaults each is 20 * 0.5 = 10 degrees, clear of the pitch limit.
    const float before = look->pitch();
    Look({0, 20});
    return look->pitch() - before;
  };
  ComfortSettings::Get().SetInvertLook(false);
  const float normal = pitchAfterSwipeUp();
  ASSERT_LT(normal, 0) << "a swipe up looks up (pitch counts down)";
  ComfortSettings::Get().SetInvertLook(true);
  EXPECT_FLOAT_EQ(pitchAfterSwipeUp(), -normal) << "applied at once, and only the vertical axis";
  const float heading = Heading(body->transform());
  Look({15, 0});
  EXPECT_GT(Heading(body->transform()), heading) << "turning right still turns right";
  // A new read of the preferences (the next run) keeps the choice.
  ComfortSettings::Get().Load();
  EXPECT_TRUE(ComfortSettings::Get().invertLook());
}

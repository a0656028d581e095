/*
 * Checks the keyboard and mouse input source that the controls create for the desktop platform.
 * Held state and mouse axes are read from the source after a frame, while presses that last a
 * single frame are read from a probe that samples during Update. The click-ray test adds its own
 * camera and boxes, since the controls scene has nothing to hit.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/player/DesktopInput.h"
#include "tests/game/player/ControlsFixture.h"

using namespace controls_test;

namespace {
struct DesktopInputTest : ControlsFixture {
  SourceProbe* probe = nullptr;
  void SetUp() override {
    Build(Platform::Desktop);
    // Stops the test here if another source was built, because the expectations below hold for the
    // desktop scheme only.
    ASSERT_NE(dynamic_cast<DesktopInput*>(source()), nullptr);
    probe = scene->CreateObject("Probe")->AddComponent<SourceProbe>();
    probe->source = [this] { return source(); };
  }
  // Releasing everything first makes the given keys the whole set held. After Hold({W}), Hold({S})
  // leaves S alone and the movement is (0, -1), with no W left over to win.
  void Hold(std::initializer_list<Key> keys) {
    Frame([&](Input& in) {
      in.ReleaseAll();
      for (Key k : keys) in.KeyDown(k);
    });
  }
};
}  // namespace

TEST_F(DesktopInputTest, KeysGiveMovementAndForwardAndRightWin) {
  struct Case {
    std::initializer_list<Key> held;
    Vec2 move;
    bool steering;
  };
  // Opposite keys do not cancel out: W with S gives y = 1, and A with D gives x = 1. Diagonals are
  // not normalised, so S with A gives (-1, -1).
  const Case cases[] = {
      {{}, {0, 0}, false},
      {{Key::W}, {0, 1}, true},
      {{Key::UpArrow}, {0, 1}, true},
      {{Key::S}, {0, -1}, true},
      {{Key::DownArrow}, {0, -1}, true},
      {{Key::D}, {1, 0}, true},
      {{Key::RightArrow}, {1, 0}, true},
      {{Key::A}, {-1, 0}, true},
      {{Key::LeftArrow}, {-1, 0}, true},
      {{Key::W, Key::S}, {0, 1}, true},
      {{Key::DownArrow, Key::UpArrow}, {0, 1}, true},
      {{Key::A, Key::D}, {1, 0}, true},
      {{Key::LeftArrow, Key::D}, {1, 0}, true},
      {{Key::S, Key::A}, {-1, -1}, true},
      {{Key::W, Key::RightArrow}, {1, 1}, true},
      {{Key::Space, Key::LeftShift, Key::Q, Key::E}, {0, 0}, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    Hold(c.held);
    EXPECT_EQ(source()->ReadMovementInput(), c.move) << "case " << i;
    EXPECT_EQ(source()->MovementButtonsPressed(), c.steering) << "case " << i;
    ++i;
  }
}

TEST_F(DesktopInputTest, JumpFastRunAndLookComeFromSpaceShiftAndTheMouse) {
  Hold({Key::Space});
  EXPECT_TRUE(source()->ReadJumpButton());
  EXPECT_FALSE(source()->ReadFastRunButton());
  Hold({Key::LeftShift});
  EXPECT_FALSE(source()->ReadJumpButton());
  EXPECT_TRUE(source()->ReadFastRunButton());
  EXPECT_FALSE(source()->ReadSprintRun()) << "sprint only as set through SetSprintAbilityEnabled";
  // Left Shift is still held from above, so the change from false to true comes from this call
  // alone.
  source()->SetSprintAbilityEnabled(true);
  EXPECT_TRUE(source()->ReadSprintRun());

  Frame([](Input& in) { in.MouseMove({700, 400}, {20, -10}); });
  EXPECT_EQ(source()->ReadCameraRotateInput(), (Vec2{2, -1})) << "the mouse axes (movement x 0.1)";
  EXPECT_EQ(source()->ReadMiniGameCameraRotateInput(), (Vec2{2, -1}));
  // A frame without mouse movement reads zero; the last movement does not linger.
  Frame();
  EXPECT_EQ(source()->ReadCameraRotateInput(), Vec2{});
}

TEST_F(DesktopInputTest, QAndEArePressedForOneFrameAndHeldWhileDown) {
  Keys({Key::Q});
  EXPECT_TRUE(probe->last().first);
  EXPECT_TRUE(probe->last().firstHold);
  Frame();
  EXPECT_FALSE(probe->last().first) << "a press lasts one frame";
  EXPECT_TRUE(probe->last().firstHold);
  // Q goes up and E goes down in the same frame, which shows that the two are tracked separately.
  Keys({Key::E}, {Key::Q});
  EXPECT_FALSE(probe->last().firstHold);
  EXPECT_TRUE(probe->last().second);
  EXPECT_TRUE(probe->last().secondHold);
  Frame();
  EXPECT_FALSE(probe->last().second);
  EXPECT_TRUE(probe->last().secondHold);
}

TEST_F(DesktopInputTest, OnScreenFirstButtonFiresOnPressSecondOnReleaseEachForOneFrame) {
  // The desktop scheme has no touches: the mouse drives the buttons.
  auto press = [&](Vec2 p) { Frame([&](Input& in) { in.MouseMove(p, {}), in.MouseButton(0, true); }); };
  auto release = [&] { Frame([&](Input& in) { in.MouseButton(0, false); }); };

  press(ABILITY0);
  EXPECT_TRUE(probe->last().first) << "first button: on press";
  EXPECT_FALSE(probe->last().firstHold) << "the on-screen button never holds on desktop";
  // The mouse button is reported down again without a release, which must not count as a new
  // press.
  Frame([](Input& in) { in.MouseButton(0, true); });
  EXPECT_FALSE(probe->last().first) << "cleared at the end of the frame it fired in";
  release();
  EXPECT_FALSE(probe->last().first);

  press(ABILITY1);
  EXPECT_FALSE(probe->last().second) << "second button: not on press";
  release();
  EXPECT_TRUE(probe->last().second) << "second button: on release";
  Frame();
  EXPECT_FALSE(probe->last().second);
}

TEST_F(DesktopInputTest, ClickRaysHitThroughTheMousePositionOnlyInTheFrameTheButtonWentDown) {
  SceneObject* cam = scene->CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  SceneObject* box = scene->CreateObject("Crate");
  // With a size of 1, the front faces lie at z = -4.5 for the crate and -1.5 for the hidden box. A
  // ray that sees both layers therefore meets the hidden box first.
  box->transform().SetPosition({0, 0, -5});
  box->tag = "GrabObject";
  box->AddComponent<BoxCollider>()->size = {1, 1, 1};
  SceneObject* hidden = scene->CreateObject("Hidden");
  hidden->layer = 2;  // ignore-raycast layer, in front of the crate
  hidden->transform().SetPosition({0, 0, -2});
  hidden->AddComponent<BoxCollider>()->size = {1, 1, 1};

  // The middle of the 1920x1080 screen, so the ray runs straight ahead through both boxes.
  Frame([](Input& in) { in.MouseMove({960, 540}, {}), in.MouseButton(0, true); });
  RaycastHit hit;
  ASSERT_TRUE(source()->ReadLayerOnClick(hit, 100, ~0));
  EXPECT_EQ(hit.object, hidden) << "an explicit mask of every layer sees the ignore-raycast layer";
  EXPECT_NEAR(hit.point.z, -1.5f, 1e-3f);
  ASSERT_TRUE(source()->ReadTagOnClick(hit, 100, "GrabObject")) << "the default layers skip ignore-raycast";
  EXPECT_EQ(hit.object, box);
  EXPECT_FALSE(source()->ReadTagOnClick(hit, 100, "Bot")) << "wrong tag";
  // The mask leaves out layer 2, so only the crate could be hit, and its face at 4.5 lies beyond
  // the length of 3.
  EXPECT_FALSE(source()->ReadLayerOnClick(hit, 3, 1 << 0)) << "too short to reach the crate";

  Frame([](Input& in) { in.MouseButton(0, true); });  // still held: not a click
  // A leftover value is planted so the checks below can tell a cleared record from an untouched
  // one.
  hit.distance = 99;
  EXPECT_FALSE(source()->ReadLayerOnClick(hit, 100, ~0));
  EXPECT_EQ(hit.collider, nullptr) << "the hit record is cleared";
  EXPECT_EQ(hit.distance, 0);
}

TEST_F(DesktopInputTest, CreatingTheSourceFreesTheCursor) {
  EXPECT_EQ(engine.input().cursorLockState, CursorLockMode::Confined);
  EXPECT_TRUE(engine.input().cursorVisible);
}

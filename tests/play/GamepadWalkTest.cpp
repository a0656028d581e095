// A short walk on the real main scene with a game controller only: a virtual
// pad attached through SDL's virtual joystick, read through the same SDL
// game controller path as a real one, drives the first run's street walk,
// the look, a jump and the hold-to-use of the breaker box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/sdl/SdlGamepads.h"
#include "engine/ui/UiSystem.h"
#include "game/player/GamepadInput.h"
#include "game/visitors/PlayerHealthManager.h"
#include "game/devices/KioskLightsControll.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "tests/play/PlayFixture.h"

using namespace engine;

namespace {

struct GamepadWalkTest : PlayFixture {
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(pads.Open(error)) << error;
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_TRUE(joystick) << SDL_GetError();
    StartRun(5, insideKiosk);
  }
  void TearDown() override {
    session.reset();
    if (joystick) SDL_JoystickClose(joystick);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    pads.Close();
    PlayFixture::TearDown();
  }
  // Stick values as a player pushes them (-1 to 1, y up); SDL's axes run y down.
  void Stick(bool right, float x, float y) {
    int ax = right ? SDL_CONTROLLER_AXIS_RIGHTX : SDL_CONTROLLER_AXIS_LEFTX;
    SDL_JoystickSetVirtualAxis(joystick, ax, static_cast<Sint16>(std::clamp(x, -1.0f, 1.0f) * 32767));
    SDL_JoystickSetVirtualAxis(joystick, ax + 1, static_cast<Sint16>(std::clamp(-y, -1.0f, 1.0f) * 32767));
  }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  // Frames with only the pad: each frame SDL's events go into the game's input first.
  void Frames(int n, const std::function<void(Input&)>& each = {}) {
    session->SetInputScript([&](Input& in) {
      pads.Pump(in);
      if (each) each(in);
    });
    for (int i = 0; i < n; ++i) session->Step();
    session->SetInputScript(nullptr);
  }
  FirstPersonCharacter& Player() { return *LinkToPlayerInScene::Player(); }

  bool insideKiosk = false;
  SdlGamepads pads;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

}  // namespace

TEST_F(GamepadWalkTest, TheLeftStickWalksTheRightStickLooksAJumpsAndXHoldsToUse) {
  Frames(2);
  const Input& in = session->engine().input();
  ASSERT_TRUE(in.gamepadConnected()) << "the virtual pad arrives as a plugged-in controller";

  // Forward on the left stick: the player walks the way it faces.
  const Vec3 start = Player().transform().position();
  const Vec3 facing = Player().transform().forward();
  Stick(false, 0, 1);
  Frames(90);
  Stick(false, 0, 0);
  Frames(20);
  EXPECT_TRUE(in.gamepadInUse());
  const Vec3 walked = Player().transform().position() - start;
  EXPECT_GT(walked.x * facing.x + walked.z * facing.z, 2.0f) << "walked forward on the street";
  EXPECT_LT(std::fabs(walked.x * facing.z - walked.z * facing.x), 0.3f) << "and straight";

  // Right on the right stick turns right, at a pace the sensitivity sets.
  const float yaw0 = Angles(Player().transform().forward()).x;
  Stick(true, 1, 0);
  Frames(30);
  Stick(true, 0, 0);
  Frames(2);
  const float turned = Wrap(Angles(Player().transform().forward()).x - yaw0);
  EXPECT_LT(turned, -30) << "turned right (yaw grows to the left)";
  EXPECT_GT(turned, -150);

  // A jumps.
  const float ground = Player().transform().position().y;
  float highest = ground;
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Frames(20, [&](Input&) { highest = std::max(highest, Player().transform().position().y); });
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Frames(60);
  EXPECT_GT(highest - ground, 0.3f) << "jumped";
  EXPECT_NEAR(Player().transform().position().y, ground, 0.05f) << "and landed";

  // The breaker box: walk up to it, aim with the right stick, hold X until the lights come on.
  Stick(false, 0, 0);
  ASSERT_TRUE(WalkTo({3.2f, 0, -1.9f}, 0.3f, 900)) << "reached the side door";
  Frames(5);
  auto* lights = Obj("KioskLights")->GetComponent<KioskLightsControll>();
  const Vec3 box = Obj("BreakerBox")->transform().position() + Vec3{0.14f, 0.02f, 0};
  bool on = false;
  for (int i = 0; i < 900 && !on; ++i) {
    Vec2 want = Angles(box - cam().position()), have = Angles(cam().forward());
    float yawErr = Wrap(want.x - have.x), pitchErr = want.y - have.y;
    // A steady thumb: just past the dead zone near the target, further for a long way.
    auto push = [](float err) { return std::fabs(err) < 0.4f ? 0.0f : std::copysign(0.3f + std::min(std::fabs(err) * 0.04f, 0.4f), err); };
    Stick(true, push(-yawErr), push(pitchErr));
    Button(SDL_CONTROLLER_BUTTON_X, std::fabs(yawErr) < 2 && std::fabs(pitchErr) < 2);
    Frames(1);
    on = lights->lightEnabled();
  }
  Stick(true, 0, 0);
  Button(SDL_CONTROLLER_BUTTON_X, false);
  Frames(2);
  EXPECT_TRUE(on) << "holding X on the breaker box switched the lights on";
}

namespace {
struct GamepadDeathTest : GamepadWalkTest {
  GamepadDeathTest() { insideKiosk = true; }
};
}  // namespace

TEST_F(GamepadDeathTest, ADeathShakesThePadAndThePadTakesTheContinueOffer) {
  Frames(3 * 60);  // the ads load
  const int shakes = session->engine().input().gamepadRumbleCount();
  int frame = 0;
  session->SetInputScript([&](Input& in) { (frame++ % 2 == 0) ? in.KeyDown(Key::Minus) : in.KeyUp(Key::Minus); });
  for (int i = 0; i < 10; ++i) session->Step();
  session->SetInputScript(nullptr);
  SceneObject* dieWindow = Obj("ThreatsCanvas/DieWindow");
  Frames(6 * 60);
  ASSERT_TRUE(dieWindow->activeSelf());
  EXPECT_EQ(session->engine().input().gamepadRumbleCount(), shakes + 1) << "the death shook the pad once";
  EXPECT_EQ(session->engine().input().lastGamepadRumble().lowFrequency, GamepadInput::DEATH_LOW);

  // The first push shows the focus on the top choice; A takes it.
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  Frames(2);
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  Frames(2);
  SceneObject* focus = session->engine().GetSubsystem<UiSystem>().navigation().focus();
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->name, "ContinueButton");
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Frames(2);
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Frames(2);
  for (int i = 0; i < 8 * 60 && dieWindow->activeSelf(); ++i) Frames(1);
  EXPECT_FALSE(dieWindow->activeSelf()) << "the rewarded ad played and the night goes on";
  EXPECT_EQ(Get<PlayerHealthManager>("PlayerHealthManager")->playerHealth(), 1) << "with the life the ad gave";
}

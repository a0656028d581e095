// The player walks the street and into the kiosk on the real main scene, steered
// by scripted keyboard-and-mouse input the way a player would.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include <cmath>
#include <filesystem>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/KioskLightsControll.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/ui/HideShow.h"
#include "engine/ui/RectTransform.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
struct WalkTest : PlayFixture {
  void SetUp() override { StartRun(5, false); }
  FirstPersonCharacter& Player() { return *LinkToPlayerInScene::Player(); }
  static float Yaw(Vec3 forward) { return std::atan2(-forward.x, -forward.z) * RAD2DEG; }

  // The first run's door opens once the lights are on (the breaker box is outside).
  void OpenTheSideDoor() {
    auto* lights = Obj("KioskLights")->GetComponent<KioskLightsControll>();
    ASSERT_TRUE(Use("BreakerBox", {0.14f, 0.02f, 0}, [&] { return lights->lightEnabled(); }));
    Door* door = Obj("KioskDoor")->GetComponent<Door>();
    ASSERT_TRUE(Use("KioskDoor", {0.05f, 1.15f, 0.5f}, [&] { return door->isOpen(); }));
    // The rules sheet comes with the open door and frees the cursor; its button is the way on.
    Seconds(0.5f);
    auto* rules = Obj("OnboardingCanvas/GameRules")->GetComponent<HideShow>();
    ASSERT_TRUE(rules->isShow());
    ClickAt(Obj("OnboardingCanvas/GameRules/Sheet/CloseButton")->GetComponent<RectTransform>()->screenRect().center());
    Seconds(0.5f);
    ASSERT_FALSE(rules->isShow());
    ASSERT_EQ(session->engine().input().cursorLockState, CursorLockMode::Locked) << "the cursor comes back for looking";
  }
  void Hold(Key k, int frames) {
    session->SetInputScript([k](Input& in) { in.KeyDown(k); });
    for (int i = 0; i < frames; ++i) session->Step();
    session->SetInputScript([k](Input& in) { in.KeyUp(k); });
    session->Step();
    session->SetInputScript(nullptr);
  }
};
}  // namespace

TEST_F(WalkTest, FromTheStreetThroughTheSideDoorIntoTheKiosk) {
  Vec3 start = Player().transform().position();
  EXPECT_GT(start.z, 4) << "the first run starts on the street";
  ASSERT_TRUE(WalkTo({3.2f, 0, -1.9f}, 0.3f, 900)) << "reached the side door from the street";
  OpenTheSideDoor();
  ASSERT_TRUE(WalkTo({0.6f, 0, -1.9f}, 0.3f, 600)) << "walked in through the door opening";
  Vec3 inside = Player().transform().position();
  EXPECT_LT(inside.x, 1.9f);
  EXPECT_GT(inside.z, -3.0f);
  EXPECT_LT(inside.z, 0.0f);
  EXPECT_NEAR(inside.y, 0.11f, 0.05f) << "standing on the kiosk floor";
  // The camera is at eye height above the feet.
  Transform* cam = Player().transform().Find("CameraPivot");
  ASSERT_NE(cam, nullptr);
  EXPECT_NEAR(cam->position().y - inside.y, 1.6f, 0.1f);
}

TEST_F(WalkTest, WallsAndTheCounterStopThePlayer) {
  ASSERT_TRUE(WalkTo({3.2f, 0, -1.9f}, 0.3f, 900));
  OpenTheSideDoor();
  ASSERT_TRUE(WalkTo({0.6f, 0, -1.9f}, 0.3f, 600));
  // Face the back wall and keep walking: the wall (inner face at z = -3) holds.
  ASSERT_FALSE(WalkTo({0.6f, 0, -6.0f}, 0.1f, 240)) << "walked through the back wall";
  EXPECT_GT(Player().transform().position().z, -3.0f + 0.25f);
  // Towards the street through the counter and the front wall: held inside.
  ASSERT_FALSE(WalkTo({0.0f, 0, 4.0f}, 0.1f, 240)) << "walked through the counter";
  EXPECT_LT(Player().transform().position().z, -0.6f);
  EXPECT_GT(Player().transform().position().y, 0.05f) << "the floor holds too";
}

// A night's first order, worked on the real main scene with scripted keyboard
// and mouse: lights on, a cola looked onto the board until it stands on the
// window counter, grill on, meat filled, lavash and every ingredient looked
// onto the board, and the shawarma wrapped.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/devices/KioskLightsControll.h"
#include "game/kiosk/Board.h"
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/player/LinkToPlayerInScene.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct KioskWorkTest : PlayFixture {
  void SetUp() override {
    StartRun(5, true);
    session->Step();  // the scene's components start
  }
};

TEST_F(KioskWorkTest, BuildsAShawarmaAndServesACola) {
  auto* lights = Get<KioskLightsControll>("KioskLights");
  ASSERT_NE(lights, nullptr);
  ASSERT_TRUE(Use("LightSwitch", {0, 0, 0.03f}, [&] { return lights->lightEnabled(); })) << "lights on";

  // A cola looked onto the board goes on to the window counter.
  SceneObject* cola = Obj("Window/Cola");
  ASSERT_NE(cola, nullptr);
  EXPECT_FALSE(cola->activeSelf());
  ASSERT_TRUE(Use("Cola Crate", {0, 0.12f, 0}, [&] { return HeldKey() == "Cola"; }));
  ASSERT_TRUE(
      Work(Obj("Board")->transform().position() + Vec3{0, 0.06f, 0}, false, 300, [&] { return !ray()->inHandItem(); }));
  EXPECT_TRUE(cola->activeSelf());
  EXPECT_FALSE(Obj("Board/LavashView")->activeSelf()) << "the drink is not laid on the board";
  // The visitor's cue: the look resting on the window, once the shutter is up.
  ASSERT_TRUE(Use("ShutterButton", {0, 0, 0.02f}, [&] { return !Obj("RollerShutter")->activeSelf(); }));
  ASSERT_TRUE(Work(Obj("Window")->transform().position() + Vec3{0, 0.1f, 0}, false, 300,
                   [&] { return ray()->playerLookToWindow(); }));

  auto* grill = Get<ShawarmaAppliance>("ShawarmaGrill");
  ASSERT_NE(grill, nullptr);
  ASSERT_TRUE(Use("GrillSwitch", {0, 0.06f, 0}, [&] { return grill->IsEnable; })) << "grill on";
  auto* meat = Get<CollectItemsSpawner>("Meat Tray");
  ASSERT_NE(meat, nullptr);
  EXPECT_EQ(meat->count(), 0);
  ASSERT_TRUE(Use("ShawarmaGrill", {0, 0.45f, 0.1f}, [&] { return meat->count() > 0; })) << "meat filled";
  EXPECT_EQ(meat->count(), meat->startCount());
  EXPECT_TRUE(Obj("Meat Tray/Meat Pile")->activeSelf());

  ASSERT_TRUE(TakeAndLay("Lavash Stack", {0, 0.06f, 0}, "Lavash", "Board/LavashView"));
  ASSERT_TRUE(TakeAndLay("Meat Tray", {0, 0.04f, 0}, "Meat", "Board/MeatView"));
  ASSERT_TRUE(TakeAndLay("Tomato Bowl", {0, 0.08f, 0}, "Tomato", "Board/TomatoView"));
  ASSERT_TRUE(TakeAndLay("Cucumber Bowl", {0, 0.08f, 0}, "Cucumber", "Board/CucumberView"));
  ASSERT_TRUE(TakeAndLay("Onion Bowl", {0, 0.08f, 0}, "Onion", "Board/OnionView"));
  ASSERT_TRUE(TakeAndLay("Sauce Bottles", {0, 0.12f, 0}, "Sauce", "Board/SauceView"));

  // Complete: the board is off and the open shawarma on it can be wrapped.
  auto* board = Get<Board>("Board");
  EXPECT_FALSE(board->isEnabled());
  SceneObject* ready = Obj("Shawarma");
  ASSERT_NE(ready, nullptr);
  EXPECT_FALSE(ready->activeSelf());
  ASSERT_TRUE(Use("OpenShawarma", {0, 0.05f, 0}, [&] { return ready->activeSelf(); })) << "wrapped";
  EXPECT_FALSE(Obj("Board/LavashView")->activeSelf()) << "the wrap clears the board";
}

}  // namespace

// The night's first visitor served on the real main scene with scripted
// keyboard and mouse: the visitor comes a second after the shutter is up, walks up
// and orders the shawarma once the player looks at the window; the shawarma
// is built and wrapped, the card reader hands it over, and the visitor pays
// 100 and walks off.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include <algorithm>
#include <cmath>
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
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/kiosk/ResourcesManager.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/PlayerHealthManager.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct ServeFirstVisitorTest : PlayFixture {
  void SetUp() override {
    StartRun(9, true);
    session->Step();  // the scene's components start
  }
  HumansSpawner* spawner() { return Get<HumansSpawner>("HumansSpawner"); }
  int money() { return MyScripts::ResourcesManager::Instance()->GetResourceValue(MyScripts::EResourceType::Money); }
};

TEST_F(ServeFirstVisitorTest, FirstVisitorOrdersTheShawarmaAndPaysOneHundredAtTheCardReader) {
  ASSERT_NE(spawner(), nullptr);
  int lives = Get<PlayerHealthManager>("PlayerHealthManager")->playerHealth();

  // A returning player's lights are on; the lessons want the grill on, the meat
  // filled and the shutter up before anybody comes.
  auto* lights = Get<KioskLightsControll>("KioskLights");
  ASSERT_NE(lights, nullptr);
  EXPECT_TRUE(lights->lightEnabled());
  auto* grill = Get<ShawarmaAppliance>("ShawarmaGrill");
  ASSERT_NE(grill, nullptr);
  ASSERT_TRUE(Use("GrillSwitch", {0, 0.06f, 0}, [&] { return grill->IsEnable; })) << "grill on";
  auto* meat = Get<CollectItemsSpawner>("Meat Tray");
  ASSERT_TRUE(Use("ShawarmaGrill", {0, 0.45f, 0.1f}, [&] { return meat->count() > 0; })) << "meat filled";
  EXPECT_EQ(spawner()->spawnedCount(), 0);
  ASSERT_TRUE(Use("ShutterButton", {0, 0, 0.02f}, [&] { return !Obj("RollerShutter")->activeSelf(); }))
      << "shutter up";
  Seconds(1.2f);
  Ref<Human> visitor(spawner()->curClient());
  ASSERT_TRUE(visitor) << "the first visitor comes a second after the spawner is switched on";
  EXPECT_EQ(visitor->WantToBuy, std::vector<std::string>{"Shawarma"});
  EXPECT_FALSE(visitor->isEnemy());

  // The visitor walks up to the window; a look at it then starts the order talk.
  for (int i = 0; i < 12 * 60 && visitor && visitor->isApproaching(); ++i) session->Step();
  ASSERT_TRUE(visitor && !visitor->isApproaching());
  EXPECT_LT(Distance(visitor->transform().position(), Obj("VisitorKioskSpot")->transform().position()), 0.01f);
  ASSERT_TRUE(Work(Obj("Window")->transform().position() + Vec3{0, 0.1f, 0}, false, 300,
                   [&] { return ray()->playerLookToWindow(); }));
  Seconds(1.5f);

  ASSERT_TRUE(TakeAndLay("Lavash Stack", {0, 0.06f, 0}, "Lavash", "Board/LavashView"));
  ASSERT_TRUE(TakeAndLay("Meat Tray", {0, 0.04f, 0}, "Meat", "Board/MeatView"));
  ASSERT_TRUE(TakeAndLay("Tomato Bowl", {0, 0.08f, 0}, "Tomato", "Board/TomatoView"));
  ASSERT_TRUE(TakeAndLay("Cucumber Bowl", {0, 0.08f, 0}, "Cucumber", "Board/CucumberView"));
  ASSERT_TRUE(TakeAndLay("Onion Bowl", {0, 0.08f, 0}, "Onion", "Board/OnionView"));
  ASSERT_TRUE(TakeAndLay("Sauce Bottles", {0, 0.12f, 0}, "Sauce", "Board/SauceView"));
  SceneObject* ready = Obj("Shawarma");
  ASSERT_NE(ready, nullptr);
  ASSERT_TRUE(Use("OpenShawarma", {0, 0.05f, 0}, [&] { return ready->activeSelf(); })) << "wrapped";

  EXPECT_EQ(money(), 0);
  ASSERT_TRUE(Use("CardReader", {0, 0.03f, 0}, [&] { return !ready->activeSelf(); })) << "paid at the card reader";
  EXPECT_EQ(money(), 100);
  EXPECT_EQ(Get<PlayerHealthManager>("PlayerHealthManager")->playerHealth(), lives);
  ASSERT_TRUE(visitor);
  EXPECT_TRUE(visitor->isLeaving());
  Seconds(10.5f);
  EXPECT_FALSE(visitor) << "removed after its walk away";
  EXPECT_EQ(spawner()->curClient(), nullptr);
}

}  // namespace

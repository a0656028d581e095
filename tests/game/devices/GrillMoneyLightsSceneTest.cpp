// The grill, the light switch, the open shawarma and the money label as the
// real main scene places them: the look ray from where a worker stands finds
// each of them, and using them does what the kiosk needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/devices/KioskLightsControll.h"
#include "game/devices/LightSwitch.h"
#include "game/devices/StreetLightsControll.h"
#include "game/kiosk/Board.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/kiosk/ResourcesManager.h"
#include "game/kiosk/ShavermOpen.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/kiosk/SwitcherEnableSawarmaAppliance.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/player/LinkToPlayerInScene.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct MainSceneFixture : ::testing::Test {
  fs::path dataDir =
      fs::temp_directory_path() / ("lo_k2_" + std::to_string(::getpid()));
  std::unique_ptr<lastorder::Session> session;
  Scene *scene = nullptr;

  void SetUp() override {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Log::SetQuiet(true);
    // A first run: the kiosk stays dark until the player switches it on (a
    // returning player's run starts with the lights on). The test places the
    // player itself.
    lastorder::Options o;
    o.headless = true;
    o.seed = 9;
    o.dataDir = dataDir.string();
    o.systemLanguageCode = "en";  // headless runs read the machine's locale; these texts are English
    session = std::make_unique<lastorder::Session>(o);
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    ASSERT_TRUE(session->RunUntilReady());
    scene = session->engine().activeScene();
    Frames(2); // the scene's components have started
    // The test aims the camera itself.
    if (auto *look = scene->FindComponent<FirstPersonCharacterLookInput>())
      look->DisableCameraRotate();
  }
  void TearDown() override {
    session.reset();
    Log::SetQuiet(false);
    fs::remove_all(dataDir);
  }

  template <class T> T *Get(const std::string &path) {
    SceneObject *o = scene->Find(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    T *t = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(t, nullptr) << path << " has no " << T::kTypeName;
    return t;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      session->Step();
  }
  RaycastInteractor *Ray() { return scene->FindComponent<RaycastInteractor>(); }

  // Stands the player at `feet` and points the view at the middle of `target`'s
  // collider.
  InterectableItem *LookFrom(Vec3 feet, Component *target) {
    FirstPersonCharacter *player = LinkToPlayerInScene::Player();
    player->TeleportPosition(feet);
    Frames(2);
    Camera *cam = Ray()->camera();
    EXPECT_NE(cam, nullptr);
    Collider *col = target->gameObject().GetComponent<Collider>();
    Vec3 aim = target->transform().TransformPoint(col ? col->center : Vec3{});
    Vec3 eye = cam->transform().position();
    cam->transform().SetRotation(Quat::LookRotation((aim - eye).Normalized()));
    Frames(1);
    return Ray()->currentInteractable();
  }
};

} // namespace

TEST_F(MainSceneFixture, LightsGrillAndWrapWorkFromWhereTheWorkerStands) {
  auto *lights = Get<KioskLightsControll>("KioskLights");
  auto *lightSwitch = Get<LightSwitch>("LightSwitch");
  auto *grill = Get<ShawarmaAppliance>("ShawarmaGrill");
  auto *grillSwitch = Get<SwitcherEnableSawarmaAppliance>("GrillSwitch");
  auto *meat = Get<CollectItemsSpawner>("Meat Tray");
  auto *kioskLight = Get<Light>("Kiosk/KioskLight");
  ASSERT_TRUE(lights && lightSwitch && grill && grillSwitch && meat &&
              kioskLight);

  // The run starts dark, the grill off.
  EXPECT_FALSE(lights->lightEnabled());
  EXPECT_FALSE(kioskLight->enabled());
  EXPECT_FALSE(grill->IsEnable);
  EXPECT_FALSE(scene->Find("ShawarmaGrill/Glow")->activeSelf());

  // The grill switch is found but dead in the dark.
  ASSERT_EQ(LookFrom({-0.45f, 0.12f, -1.9f}, grillSwitch), grillSwitch);
  EXPECT_FALSE(grillSwitch->isLooking());

  // The wall switch by the side door turns the kiosk on.
  ASSERT_EQ(LookFrom({1.2f, 0.12f, -1.2f}, lightSwitch), lightSwitch);
  ASSERT_TRUE(lightSwitch->isLooking());
  lightSwitch->OnInteract();
  EXPECT_TRUE(lights->lightEnabled());
  EXPECT_TRUE(kioskLight->enabled());

  // Now the grill switch works, and the grill glows and turns.
  ASSERT_EQ(LookFrom({-0.45f, 0.12f, -1.85f}, grillSwitch), grillSwitch);
  ASSERT_TRUE(grillSwitch->isLooking());
  grillSwitch->OnInteract();
  EXPECT_TRUE(grill->IsEnable);
  EXPECT_TRUE(scene->Find("ShawarmaGrill/Glow")->activeSelf());

  // Using the grill fills the empty meat tray to its capacity.
  ASSERT_EQ(LookFrom({-0.8f, 0.12f, -1.8f}, grill), grill);
  ASSERT_TRUE(grill->isLooking());
  EXPECT_EQ(meat->count(), 0);
  grill->OnInteract();
  EXPECT_EQ(meat->count(), CollectItemsSpawner::DEFAULT_CAPACITY);

  // Lights off at the switch: the grill goes with them.
  ASSERT_EQ(LookFrom({1.2f, 0.12f, -1.25f}, lightSwitch), lightSwitch);
  lightSwitch->OnInteract();
  EXPECT_FALSE(kioskLight->enabled());
  EXPECT_FALSE(grill->IsEnable);
}

TEST_F(MainSceneFixture, OpenShawarmaIsReachableOnlyOnceTheBoardIsOff) {
  auto *board = Get<Board>("Board");
  auto *open = Get<ShavermOpen>("OpenShawarma");
  ASSERT_TRUE(board && open);
  EXPECT_FALSE(open->enabled()) << "switched on by the complete board only";
  Vec3 feet{-0.35f, 0.12f, -1.3f};
  EXPECT_EQ(LookFrom(feet, open), nullptr)
      << "the board in front takes the look while it is on";
  board->SetEnabled(false);
  open->SetEnabled(true); // what the complete board does
  ASSERT_EQ(LookFrom(feet, open), open);
  ASSERT_TRUE(open->isLooking());
  open->OnInteract();
  SceneObject *ready = scene->Find("Shawarma");
  ASSERT_NE(ready, nullptr);
  EXPECT_TRUE(ready->activeSelf());
  EXPECT_FALSE(open->enabled());
}

TEST_F(MainSceneFixture, MoneyLabelAndStreetLampsAreWired) {
  auto *rm = MyScripts::ResourcesManager::Instance();
  ASSERT_NE(rm, nullptr);
  Text *label = Get<Text>("MoneyCanvas/MoneyLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Your income: 0");
  rm->AddResource(MyScripts::EResourceType::Money, 150);
  EXPECT_EQ(label->text(), "Your income: 150");

  auto *street = Get<StreetLightsControll>("StreetLights");
  auto *west = Get<Light>("StreetLampWest/Light");
  ASSERT_TRUE(street && west);
  street->DisableLights();
  EXPECT_FALSE(west->enabled());
  EXPECT_FALSE(Get<Light>("StreetLampEast/Glow")->enabled());
  street->EnableLights();
  EXPECT_TRUE(west->enabled());
}

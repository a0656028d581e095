// The night's first visitor served on the real main scene with scripted
// keyboard and mouse: the visitor comes a second after the start, walks up
// and orders the shawarma once the player looks at the window; the shawarma
// is built and wrapped, the card reader hands it over, and the visitor pays
// 100 and walks off.
#include <gtest/gtest.h>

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

struct ServeFirstVisitorTest : ::testing::Test {
  fs::path dataDir = fs::temp_directory_path() / ("lo_serve_" + std::to_string(::getpid()));
  std::unique_ptr<lastorder::Session> session;

  void SetUp() override {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    // A returning player: the run starts inside the kiosk.
    std::ofstream(dataDir / "preferences.json") << R"({"Saves": "{\"OnboardingEnded\":\"1\"}"})";
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    lastorder::Options o;
    o.headless = true;
    o.seed = 9;
    o.controls = "desktop";
    o.dataDir = dataDir.string();
    session = std::make_unique<lastorder::Session>(o);
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    ASSERT_TRUE(session->RunUntilReady());
  }
  void TearDown() override {
    session.reset();
    Log::SetQuiet(false);
    fs::remove_all(dataDir);
  }

  Scene& scene() { return *session->engine().activeScene(); }
  SceneObject* Obj(const std::string& path) { return scene().Find(path); }
  template <class T>
  T* Get(const std::string& path) {
    SceneObject* o = Obj(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  RaycastInteractor* ray() { return Get<RaycastInteractor>("LookRay"); }
  HumansSpawner* spawner() { return Get<HumansSpawner>("HumansSpawner"); }
  int money() { return MyScripts::ResourcesManager::Instance()->GetResourceValue(MyScripts::EResourceType::Money); }
  Transform& cam() { return LinkToPlayerInScene::Player()->gameObject().GetComponentInChildren<Camera>()->transform(); }

  static float Wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
  }
  static Vec2 Angles(Vec3 d) {
    return {std::atan2(-d.x, -d.z) * RAD2DEG, std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * RAD2DEG};
  }
  // Steers the view with the mouse onto `target`, holding Q once aimed if
  // `holdQ`, until `done` (asked each frame) comes true within `maxFrames`.
  bool Work(Vec3 target, bool holdQ, int maxFrames, const std::function<bool()>& done) {
    bool finished = false;
    session->SetInputScript([&](Input& in) {
      Vec2 want = Angles(target - cam().position());
      Vec2 have = Angles(cam().forward());
      float yawErr = Wrap(want.x - have.x), pitchErr = want.y - have.y;
      Vec2 px{std::clamp(-yawErr * 3.0f, -40.0f, 40.0f), std::clamp(pitchErr * 3.0f, -40.0f, 40.0f)};
      in.MouseMove(in.mousePosition(), px);
      bool aimed = std::fabs(yawErr) < 1.5f && std::fabs(pitchErr) < 1.5f;
      if (holdQ && aimed)
        in.KeyDown(Key::Q);
      else
        in.KeyUp(Key::Q);
    });
    for (int i = 0; i < maxFrames && !finished; ++i) {
      session->Step();
      finished = done();
    }
    session->SetInputScript([](Input& in) { in.KeyUp(Key::Q); });
    session->Step();
    session->SetInputScript(nullptr);
    return finished;
  }
  bool Use(const std::string& path, Vec3 offset, const std::function<bool()>& done, int maxFrames = 600) {
    SceneObject* o = Obj(path);
    if (!o) {
      ADD_FAILURE() << "no object " << path;
      return false;
    }
    return Work(o->transform().position() + offset, true, maxFrames, done);
  }
  std::string HeldKey() {
    InterectableItem* held = ray()->inHandItem();
    auto* item = held ? held->gameObject().GetComponent<CollectItem>() : nullptr;
    return item ? item->key() : "";
  }
  bool TakeAndLay(const std::string& stock, Vec3 stockOffset, const std::string& key, const std::string& view) {
    if (!Use(stock, stockOffset, [&] { return HeldKey() == key; })) {
      ADD_FAILURE() << "took no " << key << " from " << stock;
      return false;
    }
    return Work(Obj("Board")->transform().position() + Vec3{0, 0.06f, 0}, false, 300,
                [&] { return Obj(view)->activeSelf() && !ray()->inHandItem(); });
  }
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) session->Step();
  }
};

TEST_F(ServeFirstVisitorTest, FirstVisitorOrdersTheShawarmaAndPaysOneHundredAtTheCardReader) {
  ASSERT_NE(spawner(), nullptr);
  Seconds(1.2f);
  Ref<Human> visitor(spawner()->curClient());
  ASSERT_TRUE(visitor) << "the first visitor comes a second after the start";
  EXPECT_EQ(visitor->WantToBuy, std::vector<std::string>{"Shawarma"});
  EXPECT_FALSE(visitor->isEnemy());
  int lives = Get<PlayerHealthManager>("PlayerHealthManager")->playerHealth();

  auto* lights = Get<KioskLightsControll>("KioskLights");
  ASSERT_NE(lights, nullptr);
  ASSERT_TRUE(Use("LightSwitch", {0, 0, 0.03f}, [&] { return lights->lightEnabled(); })) << "lights on";
  auto* grill = Get<ShawarmaAppliance>("ShawarmaGrill");
  ASSERT_NE(grill, nullptr);
  ASSERT_TRUE(Use("GrillSwitch", {0, 0.06f, 0}, [&] { return grill->IsEnable; })) << "grill on";
  auto* meat = Get<CollectItemsSpawner>("Meat Tray");
  ASSERT_TRUE(Use("ShawarmaGrill", {0, 0.45f, 0.1f}, [&] { return meat->count() > 0; })) << "meat filled";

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

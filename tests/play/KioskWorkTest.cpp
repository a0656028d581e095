// A night's first order, worked on the real main scene with scripted keyboard
// and mouse: lights on, a cola looked onto the board until it stands on the
// window counter, grill on, meat filled, lavash and every ingredient looked
// onto the board, and the shawarma wrapped.
#include <gtest/gtest.h>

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

struct KioskWorkTest : ::testing::Test {
  fs::path dataDir = fs::temp_directory_path() / ("lo_kiosk_" + std::to_string(::getpid()));
  std::unique_ptr<lastorder::Session> session;

  void SetUp() override {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    // A returning player: the run starts inside the kiosk.
    std::ofstream(dataDir / "preferences.json") << R"({"Saves": "{\"OnboardingEnded\":\"1\"}"})";
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    lastorder::Options o;
    o.headless = true;
    o.seed = 5;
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
  Transform& cam() { return LinkToPlayerInScene::Player()->gameObject().GetComponentInChildren<Camera>()->transform(); }

  static float Wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
  }
  // Yaw (about +Y, 0 = -Z) and pitch (up positive) of a direction, in degrees.
  static Vec2 Angles(Vec3 d) {
    return {std::atan2(-d.x, -d.z) * RAD2DEG, std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * RAD2DEG};
  }

  // Steers the view with the mouse until the screen centre rests on `target`
  // (a world point), holding Q meanwhile if `holdQ`. Each frame `done` is asked
  // first; returns whether it came true within `maxFrames`.
  bool Work(Vec3 target, bool holdQ, int maxFrames, const std::function<bool()>& done) {
    bool finished = false;
    session->SetInputScript([&](Input& in) {
      Vec2 want = Angles(target - cam().position());
      Vec2 have = Angles(cam().forward());
      float yawErr = Wrap(want.x - have.x), pitchErr = want.y - have.y;
      // A mouse moved right turns right, moved up looks up; a steady hand.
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
  // Looks at a thing and holds the use button until `done`.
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
  // Takes an item from a stock and looks it onto the board; true once the view shows.
  bool TakeAndLay(const std::string& stock, Vec3 stockOffset, const std::string& key, const std::string& view) {
    if (!Use(stock, stockOffset, [&] { return HeldKey() == key; })) {
      ADD_FAILURE() << "took no " << key << " from " << stock;
      return false;
    }
    return Work(Obj("Board")->transform().position() + Vec3{0, 0.06f, 0}, false, 300,
                [&] { return Obj(view)->activeSelf() && !ray()->inHandItem(); });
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
  // The visitor's cue: the look resting on the window.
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

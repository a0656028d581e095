#pragma once
// Whole-game runs on the real main scene, driven by scripted keyboard and mouse
// the way a player would: a headless session, and helpers that steer the view
// onto things and hold the use key until something has happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"

class PlayFixture : public ::testing::Test {
 protected:
  // insideKiosk: a returning player ("OnboardingEnded" is "1"), who starts inside.
  // `tweak` changes the command line (--offline, --ads ...).
  void StartRun(uint64_t seed, bool insideKiosk, const std::function<void(lastorder::Options&)>& tweak = {}) {
    StartRunWithSaves(seed, insideKiosk ? R"({"OnboardingEnded":"1"})" : "", tweak);
  }
  // savesJson: the save store's stored object (empty for a first run ever).
  void StartRunWithSaves(uint64_t seed, const std::string& savesJson,
                         const std::function<void(lastorder::Options&)>& tweak = {}) {
    namespace fs = std::filesystem;
    dataDir = fs::temp_directory_path() / ("lo_play_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    if (!savesJson.empty()) {
      nlohmann::json prefs = {{"Saves", savesJson}};
      std::ofstream(dataDir / "preferences.json") << prefs.dump();
    }
    engine::Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    lastorder::Options o;
    o.headless = true;
    o.seed = seed;
    o.controls = "desktop";
    o.systemLanguageCode = "en";  // the machine's own locale must not change the texts
    o.dataDir = dataDir.string();
    if (tweak) tweak(o);
    session = std::make_unique<lastorder::Session>(o);
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    if (beforeMainScene) beforeMainScene();
    ASSERT_TRUE(session->RunUntilReady());
    // The cursor starts free; the mouse looks around once Tab captures it.
    session->SetInputScript([](engine::Input& in) { in.KeyDown(engine::Key::Tab); });
    session->Step();
    session->SetInputScript([](engine::Input& in) { in.KeyUp(engine::Key::Tab); });
    session->Step();
    session->SetInputScript(nullptr);
    ASSERT_EQ(session->engine().input().cursorLockState, engine::CursorLockMode::Locked);
  }
  void TearDown() override {
    session.reset();
    engine::Log::SetQuiet(false);
    std::filesystem::remove_all(dataDir);
  }
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) session->Step();
  }
  // Holds `key` for `seconds`, lets go, and says how far the player's body moved.
  engine::Vec3 HoldKey(engine::Key key, float seconds) {
    engine::Vec3 from = LinkToPlayerInScene::Player()->transform().position();
    session->SetInputScript([key](engine::Input& in) { in.KeyDown(key); });
    Seconds(seconds);
    session->SetInputScript([key](engine::Input& in) { in.KeyUp(key); });
    session->Step();
    session->SetInputScript(nullptr);
    return LinkToPlayerInScene::Player()->transform().position() - from;
  }
  engine::Scene& scene() { return *session->engine().activeScene(); }
  engine::SceneObject* Obj(const std::string& path) { return scene().Find(path); }
  template <class T>
  T* Get(const std::string& path) {
    engine::SceneObject* o = Obj(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  RaycastInteractor* ray() { return Get<RaycastInteractor>("LookRay"); }
  engine::Transform& cam() { return LinkToPlayerInScene::Player()->gameObject().GetComponentInChildren<engine::Camera>()->transform(); }

  static float Wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
  }
  // Yaw (about +Y, 0 = -Z) and pitch (up positive) of a direction, in degrees.
  static engine::Vec2 Angles(engine::Vec3 d) {
    return {std::atan2(-d.x, -d.z) * engine::RAD2DEG, std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * engine::RAD2DEG};
  }

  // Steers the view with the mouse until the screen centre rests on `target`
  // (a world point), holding Q meanwhile if `holdQ`. Each frame `done` is asked
  // first; returns whether it came true within `maxFrames`.
  bool Work(engine::Vec3 target, bool holdQ, int maxFrames, const std::function<bool()>& done) {
    bool finished = false;
    session->SetInputScript([&](engine::Input& in) {
      engine::Vec2 want = Angles(target - cam().position());
      engine::Vec2 have = Angles(cam().forward());
      float yawErr = Wrap(want.x - have.x), pitchErr = want.y - have.y;
      // A mouse moved right turns right, moved up looks up; a steady hand.
      engine::Vec2 px{std::clamp(-yawErr * 3.0f, -40.0f, 40.0f), std::clamp(pitchErr * 3.0f, -40.0f, 40.0f)};
      in.MouseMove(in.mousePosition(), px);
      bool aimed = std::fabs(yawErr) < 1.5f && std::fabs(pitchErr) < 1.5f;
      if (holdQ && aimed)
        in.KeyDown(engine::Key::Q);
      else
        in.KeyUp(engine::Key::Q);
    });
    for (int i = 0; i < maxFrames && !finished; ++i) {
      session->Step();
      finished = done();
    }
    session->SetInputScript([](engine::Input& in) { in.KeyUp(engine::Key::Q); });
    session->Step();
    session->SetInputScript(nullptr);
    return finished;
  }
  // Looks at a thing and holds the use button until `done`.
  bool Use(const std::string& path, engine::Vec3 offset, const std::function<bool()>& done, int maxFrames = 600) {
    engine::SceneObject* o = Obj(path);
    if (!o) {
      ADD_FAILURE() << "no object " << path;
      return false;
    }
    return Work(o->transform().position() + offset, true, maxFrames, done);
  }
  // Turns with the mouse towards the target and holds W once roughly facing it;
  // true once the player's feet are within `reach` of it (horizontally).
  bool WalkTo(engine::Vec3 target, float reach, int maxFrames) {
    bool arrived = false;
    FirstPersonCharacter& player = *LinkToPlayerInScene::Player();
    session->SetInputScript([&](engine::Input& in) {
      engine::Vec3 p = player.transform().position();
      engine::Vec3 to{target.x - p.x, 0, target.z - p.z};
      if (to.Length() < reach) {
        arrived = true;
        in.KeyUp(engine::Key::W);
        return;
      }
      float diff = Wrap(Angles(to).x - Angles(player.transform().forward()).x);
      in.MouseMove(in.mousePosition(), {std::clamp(-diff * 4.0f, -60.0f, 60.0f), 0});
      if (std::fabs(diff) < 20)
        in.KeyDown(engine::Key::W);
      else
        in.KeyUp(engine::Key::W);
    });
    for (int i = 0; i < maxFrames && !arrived; ++i) session->Step();
    session->SetInputScript([](engine::Input& in) { in.KeyUp(engine::Key::W); });
    session->Step();
    session->SetInputScript(nullptr);
    return arrived;
  }
  // The lessons before the visitors (a returning run): grill on, meat filled,
  // shutter up; the first visitor comes a second later.
  void OpenTheKioskForVisitors() {
    auto* grill = Obj("ShawarmaGrill")->GetComponent<ShawarmaAppliance>();
    ASSERT_TRUE(Use("GrillSwitch", {0, 0.06f, 0}, [&] { return grill->IsEnable; })) << "grill on";
    auto* meat = Obj("Meat Tray")->GetComponent<CollectItemsSpawner>();
    ASSERT_TRUE(Use("ShawarmaGrill", {0, 0.45f, 0.1f}, [&] { return meat->count() > 0; })) << "meat filled";
    ASSERT_TRUE(Use("ShutterButton", {0, 0, 0.02f}, [&] { return !Obj("RollerShutter")->activeSelf(); })) << "shutter up";
  }
  void Tap(engine::Key k) {
    session->SetInputScript([k](engine::Input& in) { in.KeyDown(k); });
    session->Step();
    session->SetInputScript([k](engine::Input& in) { in.KeyUp(k); });
    session->Step();
    session->SetInputScript(nullptr);
  }
  // A left click with the mouse at the centre of an interface element on screen.
  void ClickAt(engine::Vec2 screenPoint) {
    session->SetInputScript([screenPoint](engine::Input& in) {
      in.MouseMove(screenPoint, {0, 0});
      in.MouseButton(0, true);
    });
    session->Step();
    session->SetInputScript([screenPoint](engine::Input& in) {
      in.MouseMove(screenPoint, {0, 0});
      in.MouseButton(0, false);
    });
    session->Step();
    session->SetInputScript(nullptr);
  }
  std::string HeldKey() {
    InterectableItem* held = ray()->inHandItem();
    auto* item = held ? held->gameObject().GetComponent<CollectItem>() : nullptr;
    return item ? item->key() : "";
  }
  // Takes an item from a stock and looks it onto the board; true once the view shows.
  bool TakeAndLay(const std::string& stock, engine::Vec3 stockOffset, const std::string& key, const std::string& view) {
    if (!Use(stock, stockOffset, [&] { return HeldKey() == key; })) {
      InterectableItem* seen = ray()->currentInteractable();
      ADD_FAILURE() << "took no " << key << " from " << stock << "; the look rests on "
                    << (seen ? seen->gameObject().name : std::string("nothing")) << ", holding \"" << HeldKey() << "\"";
      return false;
    }
    return Work(Obj("Board")->transform().position() + engine::Vec3{0, 0.06f, 0}, false, 300,
                [&] { return Obj(view)->activeSelf() && !ray()->inHandItem(); });
  }

  std::filesystem::path dataDir;
  std::unique_ptr<lastorder::Session> session;
  // Runs once the engine exists, before the loader scene's first frame (tests put their own services in).
  std::function<void()> beforeMainScene;
};

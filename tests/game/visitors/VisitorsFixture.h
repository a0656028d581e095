#pragma once
// A headless street in front of a kiosk window for the visitor tests: the
// spawner with a spawn point, the spot at the window and two exits; the
// look ray on a camera inside the kiosk that can look at the "Window"
// receiver or away; the shutter button; the lives, the money account, the
// save store and a dialog manager with empty conversation pools (each pool
// it is asked to play names itself in the log, which is how the tests hear
// which conversation started). A small visitor template with a hidden
// monster form (and one that also picks a look) is written to a folder of
// the test process.
// Frames run at a fixed step with a seeded random source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "game/devices/ButtonRollerShutters.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/kiosk/ResourcesManager.h"
#include "game/visitors/DialogManager.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumanAnimator.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/PlayerHealthManager.h"

namespace visitors_test {

using namespace engine;

inline constexpr const char* kVisitorTemplate = R"({"objects": [
  {"id": "root", "name": "TestVisitor",
   "components": [{"type": "Human", "_animationController": "root", "_monster": "monster"},
                  {"type": "HumanAnimationController", "_animator": "root"},
                  {"type": "HumanAnimator", "_leftLeg": "legL", "_rightLeg": "legR"}],
   "children": [
     {"id": "legL", "name": "LegL", "transform": {"position": [-0.1, 0.9, 0]}},
     {"id": "legR", "name": "LegR", "transform": {"position": [0.1, 0.9, 0]}},
     {"id": "monster", "name": "Monster", "active": false}]}]})";

// The same visitor with a look to pick (no model to tint: the pick is what is checked).
inline constexpr const char* kDressedVisitorTemplate = R"({"objects": [
  {"id": "root", "name": "TestVisitor",
   "components": [{"type": "Human", "_animationController": "root", "_monster": "monster"},
                  {"type": "HumanAnimationController", "_animator": "root"},
                  {"type": "HumanAnimator", "_leftLeg": "legL", "_rightLeg": "legR"},
                  {"type": "VisitorLook", "_tints": [[1, 1, 1, 1], [1, 0.5, 0.5, 1], [0.5, 1, 0.5, 1],
                                                     [0.5, 0.5, 1, 1]], "_shade": 0.2,
                                   "_accessories": ["Hat", "Bag"]}],
   "children": [
     {"id": "legL", "name": "LegL", "transform": {"position": [-0.1, 0.9, 0]}},
     {"id": "legR", "name": "LegR", "transform": {"position": [0.1, 0.9, 0]}},
     {"id": "monster", "name": "Monster", "active": false}]}]})";

// One folder per test process: tests run in parallel processes, and one
// rewriting the file while another reads it would hand out half a template.
// The folder goes when the process ends.
inline std::string FixtureRoot() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lo_visitors_fixture_" + std::to_string(::getpid()));
    Folder() {
      std::filesystem::create_directories(path / "templates");
      std::ofstream(path / "templates" / "test_visitor.json") << kVisitorTemplate;
      std::ofstream(path / "templates" / "test_visitor_dressed.json") << kDressedVisitorTemplate;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Folder folder;
  return folder.path.string();
}

inline const char* KIOSK_SPOT_JSON = "[-0.2, 0, 1.1]";
inline const Vec3 SPAWN{-20, 0, 7};
inline const Vec3 KIOSK_SPOT{-0.2f, 0, 1.1f};
inline const Vec3 WINDOW_AT{0, 1.6f, 0};

struct VisitorsWorld {
  LogCapture log;
  std::vector<std::string> savedRoots = Assets::Roots();
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("street", 1);
  float dt;

  // `spawner` holds the spawner's extra fields (JSON members, each after a
  // comma), or is "none" for a scene without a spawner.
  explicit VisitorsWorld(const std::string& spawner, float step = 1.0f / 60, bool spawnerEnabled = true) : dt(step) {
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    Random::Seed(11);
    Assets::AddRootFront(FixtureRoot());
    std::string objects = R"([
      {"id": "saves", "name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
      {"id": "money", "name": "Money", "components": [{"type": "ResourcesManager"}]},
      {"id": "health", "name": "Health", "components": [{"type": "PlayerHealthManager"}]},
      {"id": "dialogs", "name": "Dialogs", "components": [{"type": "DialogManager"}]},
      {"id": "display", "name": "Display", "components": [{"type": "SecureDisplayManager"}]},
      {"id": "cam", "name": "Main Camera", "transform": {"position": [0, 1.6, -1.2]},
       "components": [{"type": "Camera"}, {"type": "RaycastInteractor", "_camera": "cam"}]},
      {"id": "window", "name": "Window", "transform": {"position": [0, 1.6, 0]},
       "components": [{"type": "BoxCollider", "size": [2, 1, 0.1]}, {"type": "InterectableCollector"}]},
      {"id": "shutter", "name": "Shutter", "active": false, "transform": {"position": [0, 2.4, 0.1]}},
      {"id": "shutterButton", "name": "ShutterButton", "transform": {"position": [3, 1, -2]},
       "components": [{"type": "ButtonRollerShutters", "_shutter": "shutter", "_shutterStartPosition": 2.4}]},
      {"id": "street", "name": "Street", "children": [
        {"id": "spawn", "name": "Spawn", "transform": {"position": [-20, 0, 7]}},
        {"id": "spot", "name": "KioskSpot", "transform": {"position": )" +
                          std::string(KIOSK_SPOT_JSON) + R"(}},
        {"id": "exitA", "name": "ExitA", "transform": {"position": [20, 0, 7]}},
        {"id": "exitB", "name": "ExitB", "transform": {"position": [-20, 0, 12]}}]})";
    if (spawner != "none")
      objects += R"(,
      {"id": "spawner", "name": "Spawner", "components": [{"type": "HumansSpawner", "enabled": )" +
                 std::string(spawnerEnabled ? "true" : "false") + R"(,
        "_buttonRollerShutters": "shutterButton", "_dialogManager": "dialogs", "_raycastInteractor": "cam",
        "_secureDisplayManager": "display", "_playerHealth": "health", "_spawnPosition": "spawn",
        "_kioskPosition": "spot", "_moveAwayPositions": ["exitA", "exitB"],
        "_humanTemplate": ["templates/test_visitor.json"], "_variantsToBuy": ["Cola", "Coffee", "Shawarma"])" +
                 spawner + "}]}";
    objects += "]";
    SceneLoader::LoadJsonInto(*scene, Json::parse("{\"objects\": " + objects + "}"), "street-fixture.json");
    dialogs()->Init();
    LookAway();
    Frame();  // everything starts
  }
  VisitorsWorld(const VisitorsWorld&) = delete;
  ~VisitorsWorld() {
    Time::SetTimeScale(1);
    Assets::SetRoots(savedRoots);
  }

  template <class T>
  T* Get(const std::string& path) const {
    SceneObject* o = scene->Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  HumansSpawner* spawner() const { return Get<HumansSpawner>("Spawner"); }
  Human* client() const { return spawner() ? spawner()->curClient() : nullptr; }
  DialogManager* dialogs() const { return Get<DialogManager>("Dialogs"); }
  PlayerHealthManager* health() const { return Get<PlayerHealthManager>("Health"); }
  ButtonRollerShutters* shutterButton() const { return Get<ButtonRollerShutters>("ShutterButton"); }
  SecureDisplayManager* display() const { return Get<SecureDisplayManager>("Display"); }
  int lives() const { return health()->playerHealth(); }
  int money() const {
    return MyScripts::ResourcesManager::Instance()->GetResourceValue(MyScripts::EResourceType::Money);
  }

  void LookAtWindow() { scene->Find("Main Camera")->transform().LookAt(WINDOW_AT); }
  void LookAway() { scene->Find("Main Camera")->transform().LookAt({0, 1.6f, -5}); }

  void Frame() { engine.Frame(dt); }
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s / dt + 0.5f); i < n; ++i) Frame();
  }
  template <class F>
  float SecondsUntil(F&& condition, float limit) {
    for (int i = 0; i <= static_cast<int>(limit / dt); ++i) {
      if (condition()) return i * dt;
      Frame();
    }
    return -1;
  }
  // How often a conversation pool was asked to play (it is empty, so it says so).
  int Played(const std::string& pool) const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.find(pool + " is empty") != std::string::npos) ++n;
    return n;
  }
  // Closes the shutter as its button would.
  void CloseShutter() { shutterButton()->ShutterCloseHandler.Raise(); }
};

}  // namespace visitors_test

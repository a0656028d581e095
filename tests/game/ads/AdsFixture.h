/*
 * Sets up a self-contained world in which a test can drive the ad flow step by step and look at
 * its state from outside. The constructor changes settings that outlive a single engine (random
 * seed, log quietness, the blocked flag, launch platform, asset roots), and the destructor puts
 * the last four to fixed values or takes out what was added. Stored values and scripted network
 * outcomes are meant to be set before Load, which builds the scene and runs its first frame. The
 * accessors dereference what they look up, so they are for use after Load.
 */
#pragma once
// The ad flow on a small scene: the save store, a player standing on a floor,
// the lives with their die window, the panel registry with a no-internet
// panel, the cursor toggle and the "ADS in: " countdown, over our local ad
// network with short delays (start 0.5 s, each load 1 s, interstitials 5 s,
// rewarded ads 6 s). Headless, on a fixed 1/60 s step; the network's outcomes
// are scripted where a test needs them.
#include <utility>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Preferences.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/common/AdServices.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"
#include "tests/support/AdTestSettings.h"
#include "tests/support/FixedSteps.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/ADSManager.h"
#include "game/ads/LocalADS.h"
#include "game/ads/TimerBeforeADS.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/HideShow.h"
#include "game/ui/Panel.h"
#include "game/visitors/PlayerHealthManager.h"
#include "tests/support/ScriptedInput.h"

namespace adstest {

using namespace engine;

// The float literal matters: an integer 1 / 60 would be 0 and time would stand still.
constexpr float DT = 1.0f / 60;
using adtestsettings::ShortSettings;

// The path is pasted between two raw string pieces, inside quotes that belong to the JSON. With
// "templates/no_internet.json" the list reads {"NotInternet": "templates/no_internet.json"}.
// Nothing is escaped, so the path must not hold quotes or backslashes.
inline std::string FixtureScene(const std::string& panelTemplate) {
  // Components refer to other objects by "id", while the test accessors search by "name" path, so
  // renaming either breaks a different side. The die window and the countdown view start inactive,
  // so a test that sees them active knows the game opened them.
  return R"({"objects": [
  {"id": "saves", "name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
  {"id": "panels", "name": "PanelManager", "components": [{"type": "PanelManager", "_panelList": {"NotInternet": ")" +
         panelTemplate + R"("}}]},
  {"id": "creature", "name": "Creature", "transform": {"position": [0, -2.2, 7]},
   "components": [{"type": "EnemyUnderGround", "_enemyStadiesHight": [0, -0.5, -1, -1.4, -1.8, -2.2],
                   "_enemiePoses": ["p0", "p1", "p2", "p3", "p4", "p5"]}],
   "children": [{"id": "p0", "name": "P0"}, {"id": "p1", "name": "P1"}, {"id": "p2", "name": "P2"},
                {"id": "p3", "name": "P3"}, {"id": "p4", "name": "P4"}, {"id": "p5", "name": "P5"}]},
  {"id": "canvas", "name": "Canvas", "rectTransform": {}, "components": [{"type": "Canvas"}], "children": [
    {"id": "die", "name": "DieWindow", "active": false, "rectTransform": {},
     "children": [{"id": "continue", "name": "Continue", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
                  {"id": "restart", "name": "Restart", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"id": "cursor", "name": "CursorToggle", "rectTransform": {},
     "components": [{"type": "Image"}, {"type": "Button"}, {"type": "MouseDisableButton"}]}
  ]},
  {"id": "health", "name": "Health", "components": [{"type": "PlayerHealthManager", "_playerStartHealth": 5,
     "_enemyUnderGround": "creature", "_dieWindow": "die", "_continueButton": "continue", "_restartButtonClick": "restart"}]},
  {"id": "ads", "name": "ADSManager",
   "components": [{"type": "ADSManager", "_playerHealthManager": "health", "_panelManager": "panels",
                   "_mouseDisableButton": "cursor", "_timerBeforeAds": "countdown"}],
   "children": [{"name": "AdsCanvas", "rectTransform": {}, "components": [{"type": "Canvas"}], "children": [
     {"id": "countdown", "name": "Countdown", "rectTransform": {},
      "components": [{"type": "TimerBeforeADS", "_text": "countdownText", "_hideShow": "countdownView"}],
      "children": [{"id": "countdownView", "name": "View", "active": false, "rectTransform": {},
                    "components": [{"type": "CanvasGroup"}, {"type": "HideShow", "_duration": 0.3}],
                    "children": [{"id": "countdownText", "name": "Text", "rectTransform": {}, "components": [{"type": "Text"}]}]}]}]}]}
]})";
}

// Kept apart from the gtest base so that a test body can build its own worlds, as the retry test
// does for each ad format.
struct AdsWorld {
  // Declared first because the initializer of scene uses it, and members are initialized in
  // declaration order.
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("ads", 1);
  LogCapture log;
  ScriptedInput input;
  // Not owned; it is the address of the network that the engine's ad service hands back by
  // reference.
  LocalAdNetwork* net = nullptr;
  FirstPersonCharacter* player = nullptr;
  std::filesystem::path dir;

  AdsWorld() {
    Random::Seed(7);
    // Setting LO_TEST_VERBOSE to anything, even to an empty value, keeps the log output on.
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    ADSManager::adsBlocked = false;
    ApplicationManager::launchPlatform = Platform::Desktop;
    net = &engine.GetSubsystem<AdServices>().UseLocalNetwork(ShortSettings(), 5);
    net->SetDisplayPolicy(AdDisplayPolicy::AutoComplete);
    // The process id and the test name keep test processes that run side by side out of each
    // other's files.
    dir = std::filesystem::temp_directory_path() /
          ("lo_ads_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "templates");
    // The temporary stream closes at the end of this statement, so the template is complete on
    // disk before anything loads it.
    std::ofstream(dir / "templates" / "no_internet.json") << R"({"objects": [{"name": "NotInternetPanel",
      "rectTransform": {}, "components": [{"type": "CanvasGroup"}, {"type": "Panel", "_panelType": "NotInternet"}]}]})";
    Assets::AddRootFront(dir.string());
  }
  // A copy would point into the other world's engine, and both destructors would clean up the same
  // directory.
  AdsWorld(const AdsWorld&) = delete;
  ~AdsWorld() {
    // Die leaves the time scale at 0, and a test may end there; without this the frozen time could
    // reach the next one.
    Time::SetTimeScale(1);
    ADSManager::adsBlocked = false;
    ApplicationManager::launchPlatform = Platform::Mobile;
    Log::SetQuiet(false);
    auto roots = Assets::Roots();
    // std::remove shifts the other roots forward and erase cuts the tail, so their order stays as
    // it was.
    roots.erase(std::remove(roots.begin(), roots.end(), dir.string()), roots.end());
    Assets::SetRoots(roots);
    std::filesystem::remove_all(dir);
  }

  // Takes the whole store as one JSON text, such as {"FirstAdShown":"1"}. Call it before Load,
  // which creates the SaveSystem.
  void StoreBefore(const std::string& savesJson) { engine.GetSubsystem<Preferences>().SetString("Saves", savesJson); }
  // The scene with the player on a floor; the flow starts in the first frame.
  void Load() {
    // Centred at y -0.5 and 1 high, the box has its top at y 0, just under the player's start at
    // 0.05.
    SceneObject* floor = scene->CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
    SceneObject* body = scene->CreateObject("Player");
    body->transform().SetPosition({0, 0.05f, -13});
    player = body->AddComponent<FirstPersonCharacter>();
    player->SetMovementInput(&input);
    // Done before the JSON is loaded, so the player is already known when the scene's components
    // come to life.
    LinkToPlayerInScene::GivePlayer(player);
    SceneLoader::LoadJsonInto(*scene, Json::parse(FixtureScene("templates/no_internet.json")), "ads-fixture.json");
    Frames(1);
  }
  ADSManager& flow() { return *ADSManager::Instance(); }
  LocalADS& ads() { return *flow().ads(); }
  PlayerHealthManager& health() { return *scene->Find("Health")->GetComponent<PlayerHealthManager>(); }
  SceneObject& dieWindow() { return *scene->Find("Canvas/DieWindow"); }
  Button& continueButton() { return *scene->Find("Canvas/DieWindow/Continue")->GetComponent<Button>(); }
  // Searched in the persistent scene: the ADSManager object is loaded through the test scene but
  // lives there afterwards, together with its children.
  TimerBeforeADS& countdown() { return *engine.persistentScene().Find("ADSManager/AdsCanvas/Countdown")->GetComponent<TimerBeforeADS>(); }
  std::string Stored(const std::string& key) { return SaveSystem::Instance()->GiveInfo(key, "<none>"); }
  bool NoInternetPanelOpen() {
    for (Panel* p : scene->FindComponents<Panel>(false))
      if (p->PanelType() == EPanelType::NotInternet) return true;
    return false;
  }
  // activeShow() is null while no ad is on, so it is tested before the format is read.
  bool Showing(AdFormat f) { return net->activeShow() && net->activeShow()->format == f; }

  void Frames(int n) { testsupport::Frames(engine, n); }
  void Seconds(float s) { testsupport::Seconds(engine, s); }
  template <class F>
  float SecondsUntil(F&& condition, float limit) {
    return testsupport::SecondsUntil(engine, std::forward<F>(condition), limit);
  }
  // All lives lost and the die window up (the game frozen behind it).
  void Die() {
    // Five matches _playerStartHealth in the scene; change both together.
    for (int i = 0; i < 5; ++i) health().RemoveHealth();
    Seconds(5.2f);
    // A failed ASSERT returns from Die, not from the test that called it.
    ASSERT_TRUE(dieWindow().activeSelf());
    ASSERT_FLOAT_EQ(Time::timeScale(), 0);
  }
};

// gtest builds the fixture while the test is already current, which the directory name in AdsWorld
// relies on.
struct AdsFixture : ::testing::Test, AdsWorld {};

}  // namespace adstest

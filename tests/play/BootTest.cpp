// Whole-game runs through the real scene files: the loader, the main scene's
// bootstrap, restarts and the run's outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/LoadingView.h"
#include "game/shell/PlatformControll.h"
#include "game/shell/SaveSystem.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
// Runs the game headless in a scratch folder named after the process id and the test, so tests
// running side by side do not share files. SetUp empties that folder, and Headless points a
// session's options at it. A test that needs earlier progress calls StoreSaves before it builds
// its Session, because the session reads the preferences file from the same folder. The tests then
// step the session frame by frame and check the singletons, the active scene and the files left
// behind.
struct BootTest : ::testing::Test {
  fs::path dataDir = fs::temp_directory_path() / ("lo_boot_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Log::SetQuiet(true);
  }
  void TearDown() override {
    Log::SetQuiet(false);
    fs::remove_all(dataDir);
  }
  // Returns a fresh copy, so a test can change single options, such as the frame count, without
  // touching other runs. The fixed seed keeps runs repeatable.
  lastorder::Options Headless() {
    lastorder::Options o;
    o.headless = true;
    o.seed = 42;
    o.dataDir = dataDir.string();
    o.systemLanguageCode = "en";  // headless runs read the machine's locale; these texts are English
    return o;
  }
  // Stores the save map as a previous run would have left it.
  void StoreSaves(const std::string& savesJson) {
    // This engine lives only inside the helper and is gone before the caller builds its session.
    // The whole save map goes in as one JSON string under a single key.
    Engine e;
    auto& prefs = e.GetSubsystem<Preferences>();
    prefs.SetFilePath((dataDir / "preferences.json").string());
    prefs.SetString("Saves", savesJson);
    ASSERT_TRUE(prefs.Save());
  }
};
}  // namespace

TEST_F(BootTest, FirstRunLoadsMainSceneAndSpawnsAtTheTutorialPoint) {
  lastorder::Session s(Headless());
  std::string error;
  ASSERT_TRUE(s.Start(error)) << error;
  // Capture begins after Start, so the error count further down covers the stepped frames and not
  // the start itself.
  LogCapture log;
  // The loader waits one second of game time before it opens the main scene.
  for (int i = 0; i < 55; ++i) s.Step();
  // At 60 frames a second, 55 steps are about 0.92 s, just short of the loader's second, so scene
  // 0 must still be active.
  EXPECT_EQ(s.engine().activeScene()->buildIndex(), 0);
  EXPECT_NE(LoadingView::Instance(), nullptr);
  ASSERT_TRUE(s.RunUntilReady(30));
  EXPECT_TRUE(log.Contains(LogLevel::Message, "game is ready"));

  ApplicationManager* app = ApplicationManager::Instance();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->IsMobile()) << "the build always runs the touch scheme";
  EXPECT_EQ(LoadingView::Instance(), nullptr) << "the bootstrap removes the loading view";
  Scene* main = s.engine().activeScene();
  EXPECT_TRUE(main->Find("GameCanvas/Controls/MobileControls")->activeSelf());
  EXPECT_FALSE(main->Find("GameCanvas/Controls/DesktopControls")->activeSelf());
  ASSERT_NE(PlatformControll::Instance(), nullptr);
  EXPECT_NE(PlatformControll::Instance()->movementInput(), nullptr);

  FirstPersonCharacter* player = LinkToPlayerInScene::Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->transform().parent()->gameObject().name, "PlayerSpawnTutorial");
  // The language service came from the loader scene and stays for the run.
  EXPECT_NE(s.engine().persistentScene().Find("Language"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // The run is finished before a second engine opens the same file, so the check sees what reached
  // the disk and not a value held in memory.
  s.Finish();
  // The language was derived from the device and stored on the first run.
  Engine reader;
  auto& prefs = reader.GetSubsystem<Preferences>();
  prefs.SetFilePath((dataDir / "preferences.json").string());
  EXPECT_EQ(prefs.GetString("Lang"), "English");
}

TEST_F(BootTest, StoredOnboardingChoosesTheSpawnPoint) {
  struct Case {
    const char* saves;
    const char* spawn;
  };
  // The value works as a flag and not as a number: "yes" counts as ended just like "1", while "0"
  // still leads to the tutorial spawn.
  const Case cases[] = {
      {R"({"OnboardingEnded":"1"})", "PlayerSpawnRegular"},
      {R"({"OnboardingEnded":"yes"})", "PlayerSpawnRegular"},
      {R"({"OnboardingEnded":""})", "PlayerSpawnTutorial"},
      {R"({"OnboardingEnded":"0"})", "PlayerSpawnTutorial"},
  };
  for (const Case& c : cases) {
    // Each pass overwrites the stored map, and the session of the pass before has already been
    // destroyed at the end of its loop body.
    StoreSaves(c.saves);
    lastorder::Session s(Headless());
    std::string error;
    ASSERT_TRUE(s.Start(error)) << error;
    ASSERT_TRUE(s.RunUntilReady());
    ASSERT_NE(LinkToPlayerInScene::Player(), nullptr);
    EXPECT_EQ(LinkToPlayerInScene::Player()->transform().parent()->gameObject().name, c.spawn) << c.saves;
  }
}

TEST_F(BootTest, RestartAfterResetStartsFromAnEmptyMap) {
  // Both values differ from what an empty map gives, so a leftover would show as 300 money or the
  // regular spawn.
  StoreSaves(R"({"OnboardingEnded":"1","MoneyInMap":"300"})");
  lastorder::Session s(Headless());
  std::string error;
  ASSERT_TRUE(s.Start(error)) << error;
  ASSERT_TRUE(s.RunUntilReady());
  for (int i = 0; i < 10; ++i) s.Step();  // play a little: every component has started
  // Kept only to compare addresses; after the reload it must not be dereferenced.
  ApplicationManager* first = ApplicationManager::Instance();
  // The reset has to come before the load, since the new scene's bootstrap picks the spawn point
  // from the saves.
  SaveSystem::Instance()->ResetSaves();
  s.engine().LoadScene(1);  // as the die window's restart does
  // A single step is part of the check: waiting with RunUntilReady here would hide a bootstrap
  // that finishes late.
  s.Step();
  ApplicationManager* second = ApplicationManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->gameIsReady()) << "the bootstrap runs again within the reload's frame";
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("MoneyInMap", "0"), "0") << "the store is the new scene's";
  EXPECT_EQ(LinkToPlayerInScene::Player()->transform().parent()->gameObject().name, "PlayerSpawnTutorial");
}

TEST_F(BootTest, HeadlessRunEndsAfterItsFramesAndDumpsTheLiveScenes) {
  lastorder::Options o = Headless();
  // 90 frames are 1.5 s at 60 a second, enough to get past the loader's one-second wait and have
  // the main scene in the dump.
  o.frames = 90;
  o.dumpScene = (dataDir / "dump.json").string();
  EXPECT_EQ(lastorder::Run(o), 0);
  std::ifstream f(o.dumpScene);
  ASSERT_TRUE(f) << "no dump written";
  Json dump = Json::parse(f);
  ASSERT_EQ(dump["scenes"].size(), 2u);
  const Json& main = dump["scenes"][0];
  EXPECT_EQ(main["buildIndex"], 1);
  // Without this flag the check inside the loops would pass unnoticed if no such component had
  // been dumped.
  bool sawBootstrap = false;
  for (const Json& obj : main["objects"])
    for (const Json& c : obj.value("components", Json::array()))
      if (c["type"] == "ApplicationManager") {
        sawBootstrap = true;
        EXPECT_EQ(c["_playerSpawnTransform"], "spawnTutorial") << "references are written as ids";
      }
  EXPECT_TRUE(sawBootstrap);
  // The dump is scene data: it loads again.
  Engine e;
  Scene* copy = e.CreateEmptyScene("copy");
  EXPECT_NO_THROW(SceneLoader::LoadJsonInto(*copy, main, "dump.json"));
}

TEST_F(BootTest, CommandLineIsCheckedBeforeAnythingRuns) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    // Only a part of the message, looked up with find, so the wording around it may change.
    const char* error;
  };
  const Case cases[] = {
      {{"last-order", "--headless", "--frames", "10", "--seed", "3"}, true, ""},
      {{"last-order", "--frames", "ten"}, false, "--frames needs a whole number"},
      {{"last-order", "--controls", "gamepad"}, false, "--controls is touch or desktop"},
      {{"last-order", "--data-dir"}, false, "--data-dir needs a value"},
      {{"last-order", "--record", "a", "--replay", "b"}, false, "cannot be used together"},
      {{"last-order", "--bogus"}, false, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    lastorder::Options o;
    std::string error;
    // The count includes the program name, as in main: with "--data-dir" last it is 2 and no value
    // follows. The cast only fits the main-style signature; the strings are literals and must not
    // be written to.
    bool ok = lastorder::ParseOptions(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()), o, error);
    EXPECT_EQ(ok, c.ok) << c.args.back();
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

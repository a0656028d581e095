// The real main scene: the monitor in the kiosk opens the camera view of both
// outside cameras, and the conversations it ships are all in the language table.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/Runner.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenEffect.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/devices/SecureDisplay.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/player/LinkToPlayerInScene.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Drives the camera view through the shipped main scene in a headless, seeded session: it uses the
// kiosk monitor, presses the view's buttons and looks at which cameras and canvases are switched
// on after each step. The first test goes through the fixture, which gives it an empty scratch
// directory and a quiet log. The second test needs no session. It reads the dialog fragment as
// plain JSON, gathers the language keys it names into one set and looks each of them up in every
// language.
struct MainSceneCameras : ::testing::Test {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  fs::path dataDir = fs::temp_directory_path() / ("lo_cams_" + std::to_string(::getpid()));
  void SetUp() override {
    // An earlier process with the same id may have left files here, so the directory is emptied
    // before use as well as after.
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Log::SetQuiet(true);
  }
  void TearDown() override {
    Log::SetQuiet(false);
    fs::remove_all(dataDir);
  }
};

TEST_F(MainSceneCameras, TheMonitorOpensBothCamerasWithTheirLooksAndLeavingRestoresTheGame) {
  lastorder::Options o;
  o.headless = true;
  o.seed = 7;
  o.dataDir = dataDir.string();
  lastorder::Session s(o);
  std::string error;
  ASSERT_TRUE(s.Start(error)) << error;
  ASSERT_TRUE(s.RunUntilReady(600));
  Scene* main = s.engine().activeScene();
  SceneObject* monitorObj = main->Find("SecurityMonitorCorner/SecurityMonitor");
  ASSERT_NE(monitorObj, nullptr);
  auto* monitor = monitorObj->GetComponent<SecureDisplay>();
  ASSERT_NE(monitor, nullptr);
  // Inside the kiosk (x -2..2, z -3..0) at a height one can look at.
  Vec3 at = monitorObj->transform().position();
  EXPECT_TRUE(at.x > -2 && at.x < 2 && at.z > -3 && at.z < 0 && at.y > 0.9f && at.y < 1.8f);

  auto* manager = main->Find("SecureDisplayManager")->GetComponent<SecureDisplayManager>();
  ASSERT_NE(manager, nullptr);
  std::vector<int> heard;
  // The bool is stored as an int, so the whole sequence of events can be compared with {1, 0} at
  // the end.
  manager->NightVisionSwitchHandler.Subscribe([&](bool on) { heard.push_back(on); });
  // Capturing starts only after the session is ready, so the error count at the end covers the use
  // of the cameras and not the loading of the scene.
  LogCapture log;
  // The look has to come first, because a monitor that is not looked at ignores OnInteract.
  monitor->OnLookEnter();
  monitor->OnInteract();
  s.Step();

  SceneObject* street = main->Find("SecurityCameras/SecurityCameraStreet");
  SceneObject* back = main->Find("SecurityCameras/SecurityCameraBack");
  ASSERT_TRUE(street && back);
  EXPECT_TRUE(manager->isOpen());
  EXPECT_TRUE(street->activeSelf());
  EXPECT_FALSE(back->activeSelf());
  EXPECT_FALSE(main->Find("GameCanvas")->activeSelf());
  EXPECT_TRUE(main->Find("CameraViewCanvas")->activeSelf());
  // Shown cameras draw over the player's view.
  Camera* player = Camera::main();
  for (SceneObject* cam : {street, back})
    if (player && player != cam->GetComponent<Camera>())
      EXPECT_GT(cam->GetComponent<Camera>()->depth, player->depth) << cam->name;
  FirstPersonCharacter* body = LinkToPlayerInScene::Player();
  ASSERT_NE(body, nullptr);
  // The pointer is kept for the whole test, so the same component is seen held still while the
  // view is open and freed after the exit.
  auto* look = body->gameObject().GetComponentInChildren<FirstPersonCharacterLookInput>(true);
  ASSERT_NE(look, nullptr);
  EXPECT_FALSE(look->cameraRotateEnabled()) << "the view holds the player's look still";

  // ASSERT_NE returns from the lambda only: a missing button fails the test, but the steps after
  // the click still run. The step after each click gives the scene a frame before anything is
  // checked.
  auto click = [&](const char* path) {
    SceneObject* b = main->Find(path);
    ASSERT_NE(b, nullptr) << path;
    b->GetComponent<Button>()->Click();
    s.Step();
  };
  // The two looks are read from the scene and compared with each other, so the presets may be
  // renamed as long as day and night differ.
  std::string normal = street->GetComponent<ScreenEffect>()->preset().name;
  click("CameraViewCanvas/NightVisionButton");
  std::string night = street->GetComponent<ScreenEffect>()->preset().name;
  EXPECT_NE(normal, night);
  click("CameraViewCanvas/SwitchButton");
  EXPECT_TRUE(back->activeSelf());
  EXPECT_FALSE(street->activeSelf());
  // Night vision was turned on at the street camera, so the back camera can only have this look if
  // the switch carried it over.
  EXPECT_EQ(back->GetComponent<ScreenEffect>()->preset().name, night);
  EXPECT_EQ(main->Find("CameraViewCanvas/CameraNumber")->GetComponent<Text>()->text(), "2");
  click("CameraViewCanvas/ExitButton");
  EXPECT_FALSE(manager->isOpen());
  EXPECT_FALSE(back->activeSelf());
  EXPECT_TRUE(main->Find("GameCanvas")->activeSelf());
  EXPECT_FALSE(main->Find("CameraViewCanvas")->activeSelf());
  EXPECT_TRUE(look->cameraRotateEnabled());
  // The 1 comes from the night vision button and the 0 from leaving with night vision still on.
  // Switching cameras in between adds nothing.
  EXPECT_EQ(heard, (std::vector<int>{1, 0}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  s.Finish();
}

// Every line, question and caption the fragment names is a key of the language
// table with a text in each of the five languages, and each pool is well stocked.
TEST(MainSceneDialogData, EveryConversationKeyIsTranslatedAndThePoolsAreStocked) {
  Engine engine;
  LogCapture log;
  Log::SetQuiet(true);
  auto& lang = engine.GetSubsystem<Localization>();
  lang.Load(Localization::DEFAULT_TABLE);
  Json scene = Json::parse(Assets::ReadText("scenes/main/dialogs_cameras.json"));
  Json manager;
  // A set, because conversations may share keys and each one needs checking only once per
  // language.
  std::set<std::string> keys;
  // Declared as std::function because the lambda calls itself for the children. Objects without
  // components or children fall back to an empty array, which ends the recursion.
  std::function<void(const Json&)> walk = [&](const Json& objs) {
    for (const Json& o : objs) {
      for (const Json& c : o.value("components", Json::array())) {
        // This takes a copy, so the manager's data can still be read after the walk. If there were
        // several managers, the last one visited would be used.
        if (c["type"] == "DialogManager") manager = c;
        if (c["type"] == "LocalizedText") keys.insert(c["_key"].get<std::string>());
      }
      walk(o.value("children", Json::array()));
    }
  };
  walk(scene["objects"]);
  // A default Json is null, so this stops the test before the pools are read when the walk found
  // no manager.
  ASSERT_TRUE(manager.is_object()) << "no DialogManager in the fragment";
  struct Pool {
    const char* field;
    size_t atLeast;
  };
  for (Pool p : {Pool{"_dialogs", 6}, Pool{"_dialogsAfterBuySawarma", 4}, Pool{"_dialogsAfterCloseShutter", 4}}) {
    const Json& pool = manager[p.field];
    EXPECT_GE(pool.size(), p.atLeast) << p.field;
    for (const Json& conv : pool) {
      // Besides rejecting empty conversations, this protects the call to back() below, which needs
      // at least one line.
      ASSERT_FALSE(conv["dialogs"].empty()) << p.field;
      for (const Json& line : conv["dialogs"]) keys.insert(line["Words"].get<std::string>());
    }
    // An order conversation ends on the visitor's line, the one that lists the order.
    if (std::string(p.field) == "_dialogs")
      for (const Json& conv : pool) EXPECT_EQ(conv["dialogs"].back()["Speaker"], "Client");
  }
  EXPECT_GE(manager["_questionDialogs"].size(), 5u);
  for (const Json& q : manager["_questionDialogs"]) keys.insert(q.get<std::string>());
  // These keys are added by hand, so they are checked even if nothing in the fragment names them.
  // Duplicates vanish in the set.
  for (const char* k : {"Dialogs.You", "Dialogs.Client", "Cola", "Coffee", "Shawarma"}) keys.insert(k);

  for (const std::string& language : Localization::Languages()) {
    // The second half accepts a SetLanguage that returns false because the language is already the
    // current one.
    ASSERT_TRUE(lang.SetLanguage(language) || lang.CurrentLanguage() == language);
    for (const std::string& key : keys) {
      EXPECT_TRUE(lang.HasKey(key)) << key;
      // The result is dropped on purpose: the call is made for the warning it logs on an empty
      // cell, which HasKey alone would not reveal.
      lang.Translate(key);
    }
  }
  // A missing key or an empty cell is warned about.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  // The count above only says that something is wrong. This prints the text of every line that is
  // not a plain message, and so makes errors fail the test too.
  for (const LogLine& l : log.Lines())
    if (l.level != LogLevel::Message) ADD_FAILURE() << l.tag << ": " << l.text;
  Log::SetQuiet(false);
}

}  // namespace

// The camera view: what is shown, which look each camera has and what the
// listeners hear, for every way through opening, toggling, switching and leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenEffect.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/devices/SecureDisplay.h"
#include "game/devices/SecureDisplayManager.h"

namespace {

using namespace engine;

// Loads a small scene from JSON text, presses the view's buttons and compares what is shown and
// heard with what is expected. The fixture loads the scene, subscribes to the night vision handler
// and runs one frame, so that the buttons are wired before a test body starts. Most cases are rows
// of a table: a list of actions and the state they must end in. The remaining tests check rules
// after each single click, opening through the monitor, and a scene with only one camera.
constexpr float DT = 1.0f / 60;

// Two cameras whose effects start on a third look, so a test sees whether the
// view really set one; the looks are told apart by name.
const char* SCENE = R"({"objects": [
  {"id": "gameCanvas", "name": "GameCanvas", "rectTransform": {}, "components": [{"type": "Canvas"}]},
  {"id": "view", "name": "CameraView", "active": false, "rectTransform": {}, "components": [{"type": "Canvas"}],
   "children": [
     {"id": "exit", "name": "Exit", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "nv", "name": "NightVision", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "switchA", "name": "SwitchA", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "switchB", "name": "SwitchB", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "number", "name": "Number", "rectTransform": {}, "components": [{"type": "Text", "text": "?"}]}
   ]},
  {"id": "cam0", "name": "Cam0", "active": false,
   "components": [{"type": "Camera", "depth": 10}, {"type": "ScreenEffect", "preset": {"name": "factory"}}]},
  {"id": "cam1", "name": "Cam1", "active": false,
   "components": [{"type": "Camera", "depth": 10}, {"type": "ScreenEffect", "preset": {"name": "factory"}}]},
  {"id": "manager", "name": "Manager", "components": [{
    "type": "SecureDisplayManager",
    "_cameraVariants": ["cam0", "cam1"],
    "_cameraEffectsControllers": ["cam0", "cam1"],
    "_defaultCanvas": "gameCanvas",
    "_cameraViewCanvas": "view",
    "_exitButton": "exit",
    "_nightVisionButton": "nv",
    "_switchCameraButtons": ["switchA", "switchB"],
    "_cameraViewEffectVariants": [{"name": "day"}, {"base": "nightVision", "name": "night"}],
    "_cameraIndex": "number"}]},
  {"id": "monitor", "name": "Monitor", "components": [{"type": "SecureDisplay", "_manager": "manager", "_timeForInteract": 0.5}]}
]})";

struct CameraViewFixture : ::testing::Test {
  Engine engine;
  // Initialised from engine, so it has to stay declared after it.
  Scene* scene = engine.CreateEmptyScene("cameras");
  SecureDisplayManager* manager = nullptr;
  std::vector<int> heard;  // 1: night vision on, 0: off

  CameraViewFixture() { Random::Seed(11); }
  void SetUp() override { LoadScene(SCENE); }

  // The subscription is made before the first frame, so an event sent while the components start
  // would be recorded too and upset the scripts that expect silence. In the JSON, components refer
  // to objects by id, while the tests find them by name.
  void LoadScene(const std::string& json) {
    SceneLoader::LoadJsonInto(*scene, Json::parse(json), "cameras-fixture.json");
    manager = Obj("Manager")->GetComponent<SecureDisplayManager>();
    ASSERT_NE(manager, nullptr);
    manager->NightVisionSwitchHandler.Subscribe([this](bool on) { heard.push_back(on ? 1 : 0); });
    engine.Frame(DT);  // Start wires the buttons
  }
  // Uses EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
  SceneObject* Obj(const std::string& name) {
    SceneObject* o = scene->Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  // Calls the button directly, without a pointer or a hit test, so it also reaches buttons on the
  // hidden canvas. The script that clicks while the view is closed depends on this.
  void Click(const std::string& button) {
    Obj(button)->GetComponent<Button>()->Click();
    engine.Frame(DT);
  }
  // Gives "factory" for as long as the view has not set a look on that camera.
  std::string Look(const std::string& cam) { return Obj(cam)->GetComponent<ScreenEffect>()->preset().name; }
  std::string Number() { return Obj("Number")->GetComponent<Text>()->text(); }
  bool Shown(const std::string& name) { return Obj(name)->activeSelf(); }
};

// Runs a script of actions: "open" (the monitor's manager opens the view) or a
// button name, then checks everything one can see and hear.
struct Script {
  // Also becomes the last part of the test's name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  std::vector<std::string> actions;
  std::vector<int> heard;
  bool open;
  // One-based, or "?", the text from the scene, if the view was never opened.
  const char* number;
  bool cam0Shown, cam1Shown;
  // The look the camera is left with at the end, whether or not it is still shown.
  const char* look0;
  const char* look1;
};

// GoogleTest finds this by argument lookup and prints the script's name in its messages; without
// it the struct would appear as raw bytes.
void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class CameraViewScripts : public CameraViewFixture, public ::testing::WithParamInterface<Script> {};

TEST_P(CameraViewScripts, ShowsTheRightCameraAndLookAndTellsOnlyOfToggles) {
  const Script& s = GetParam();
  for (const std::string& a : s.actions) {
    if (a == "open") {
      // Goes straight to the manager, so scripts need no look at the monitor and can open the view
      // a second time while it is open.
      manager->EnableCamera();
      engine.Frame(DT);
    } else {
      Click(a);
    }
  }
  // Checked once after the last action, so a script describes the end state plus the full list of
  // events on the way.
  EXPECT_EQ(heard, s.heard);
  EXPECT_EQ(manager->isOpen(), s.open);
  EXPECT_EQ(Shown("CameraView"), s.open);
  EXPECT_EQ(Shown("GameCanvas"), !s.open);
  EXPECT_EQ(Number(), s.number);
  EXPECT_EQ(Shown("Cam0"), s.cam0Shown);
  EXPECT_EQ(Shown("Cam1"), s.cam1Shown);
  EXPECT_EQ(Look("Cam0"), s.look0);
  EXPECT_EQ(Look("Cam1"), s.look1);
}

// A camera's look is set when it is shown or toggled and then stays, even when it is hidden. Take
// ReopeningForgetsNightVisionAndCamera: open gives camera one "day", SwitchA gives camera two
// "day", NightVision turns that to "night" and sends 1, Exit sends 0, and the second open shows
// camera one with "day" and number "1". Camera two is still "night". Leaving an open view sends 0
// even if night vision was never on, hence the single 0 in LeavingFromCameraTwoHidesIt, while
// opening again resets night vision without an event.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraViewScripts,
    ::testing::Values(
        Script{"OpeningStartsOnCameraOneNormalAndIsSilent", {"open"}, {}, true, "1", true, false, "day", "factory"},
        Script{"ToggleTwiceReturnsToNormal",
               {"open", "NightVision", "NightVision"},
               {1, 0},
               true,
               "1",
               true,
               false,
               "day",
               "factory"},
        Script{"SwitchKeepsNightVisionAndIsSilent",
               {"open", "NightVision", "SwitchA"},
               {1},
               true,
               "2",
               false,
               true,
               "night",
               "night"},
        Script{"EitherSwitchButtonGoesBack", {"open", "SwitchA", "SwitchB"}, {}, true, "1", true, false, "day", "day"},
        Script{"NightVisionOnTheSecondCameraOnly",
               {"open", "SwitchB", "NightVision"},
               {1},
               true,
               "2",
               false,
               true,
               "day",
               "night"},
        Script{"LeavingWithNightVisionSaysOff",
               {"open", "NightVision", "Exit"},
               {1, 0},
               false,
               "1",
               false,
               false,
               "night",
               "factory"},
        Script{"LeavingFromCameraTwoHidesIt", {"open", "SwitchA", "Exit"}, {0}, false, "2", false, false, "day", "day"},
        Script{"ReopeningForgetsNightVisionAndCamera",
               {"open", "SwitchA", "NightVision", "Exit", "open"},
               {1, 0},
               true,
               "1",
               true,
               false,
               "day",
               "night"},
        Script{"OpeningAgainWhileOpenLeavesOnlyCameraOne",
               {"open", "SwitchA", "NightVision", "open", "Exit"},
               {1, 0},
               false,
               "1",
               false,
               false,
               "day",
               "night"},
        Script{"ButtonsDoNothingWhileClosed",
               {"NightVision", "SwitchA", "Exit"},
               {},
               false,
               "?",
               false,
               false,
               "factory",
               "factory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven clicks alternate between the two buttons and go round more than once: the first gives "2",
// the second "1", and the seventh ends on "2". An index that ran past the second camera would show
// up as "3" on the second click.
TEST_F(CameraViewFixture, TheNumberIsOnlyEverOneOrTwo) {
  manager->EnableCamera();
  for (int i = 0; i < 7; ++i) {
    Click(i % 2 ? "SwitchA" : "SwitchB");
    EXPECT_TRUE(Number() == "1" || Number() == "2") << Number();
    // The index counts from zero and the label from one, so index 1 must read "2".
    EXPECT_EQ(Number(), std::to_string(manager->currentCameraIndex() + 1));
  }
}

// The state belongs to the view, not to one camera: it is turned on at camera one, survives the
// switch, and a single click at camera two turns it off.
TEST_F(CameraViewFixture, NightVisionStateFollowsTheShownCamera) {
  manager->EnableCamera();
  EXPECT_FALSE(manager->nightVisionOn());
  Click("NightVision");
  EXPECT_TRUE(manager->nightVisionOn());
  Click("SwitchA");
  EXPECT_TRUE(manager->nightVisionOn());
  Click("NightVision");
  EXPECT_FALSE(manager->nightVisionOn());
}

TEST_F(CameraViewFixture, TheMonitorOpensTheViewOnlyWhenUsedWhileLookedAt) {
  auto* monitor = Obj("Monitor")->GetComponent<SecureDisplay>();
  monitor->OnInteract();  // not looked at: the base use does nothing, and neither does the monitor
  EXPECT_FALSE(manager->isOpen());
  monitor->OnLookEnter();
  // Calling OnInteract directly stands for a finished hold, so the monitor's _timeForInteract of
  // 0.5 does not have to pass.
  monitor->OnInteract();
  EXPECT_TRUE(manager->isOpen());
  EXPECT_TRUE(Shown("Cam0"));
  // Opening through the monitor is as silent as opening through the manager.
  EXPECT_TRUE(heard.empty());
}

// Builds its own engine and scene, because the fixture would already have loaded the one with two
// cameras. Only the parts needed to reach the camera check are present: one camera, the game
// canvas and two looks.
TEST(CameraViewData, MissingSecondCameraStopsTheOpeningWithAnError) {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("cameras");
  SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [
    {"id": "gameCanvas", "name": "GameCanvas", "rectTransform": {}, "components": [{"type": "Canvas"}]},
    {"id": "cam0", "name": "Cam0", "active": false, "components": [{"type": "Camera"}, {"type": "ScreenEffect"}]},
    {"id": "manager", "name": "Manager", "components": [{"type": "SecureDisplayManager",
      "_cameraVariants": ["cam0"], "_cameraEffectsControllers": ["cam0"], "_defaultCanvas": "gameCanvas",
      "_cameraViewEffectVariants": ["normal", "nightVision"]}]}]})"),
                            "cameras-missing.json");
  engine.Frame(DT);
  // Created after the first frame, so messages from starting this sparse scene are not captured.
  LogCapture log;
  // Keeps the expected error out of the test output; the capture still receives it, as the check
  // below shows.
  Log::SetQuiet(true);
  scene->Find("Manager")->GetComponent<SecureDisplayManager>()->EnableCamera();
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_cameraVariants needs two cameras"));
  // The refusal must come before anything is switched: the one camera that exists stays off and
  // the game canvas stays on, so the player is not left with a half-open view.
  EXPECT_FALSE(scene->Find("Cam0")->activeSelf());
  EXPECT_TRUE(scene->Find("GameCanvas")->activeSelf());
}

}  // namespace

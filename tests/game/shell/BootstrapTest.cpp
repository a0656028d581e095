// The bootstrap's rules on the real main scene data, patched where a case needs it.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/LoadingView.h"
#include "game/shell/PlatformControll.h"

using namespace engine;

namespace {
// Parses a new copy on each call, so a patch made by one case does not reach another.
Json MainScene() { return Json::parse(Assets::ReadText("scenes/main.json")); }

// Returns the first component of this type in document order, or null if there is none. The
// pointer leads into the given document, so writing through it patches that document; it must not
// outlive it.
Json* FindComponent(Json& scene, const std::string& type) {
  for (Json& o : scene["objects"]) {
    if (!o.contains("components")) continue;
    for (Json& c : o["components"])
      if (c["type"] == type) return &c;
  }
  return nullptr;
}

struct BootstrapTest : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("main", 1);
  void Load(const Json& doc) { SceneLoader::LoadJsonInto(*scene, doc, "scenes/main.json"); }
};
}  // namespace

TEST_F(BootstrapTest, ReadyWithinTheCreationFrameWhateverTheEditorPlatformSays) {
  Json doc = MainScene();
  (*FindComponent(doc, "ApplicationManager"))["_platform"] = "Desktop";
  // The scene data now says Desktop, yet the checks below expect mobile: the launch choice
  // decides, not the field stored by the editor.
  Load(doc);
  ApplicationManager* app = ApplicationManager::Instance();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->gameIsReady()) << "the whole bring-up happens while the scene is created";
  EXPECT_TRUE(app->IsMobile());
  EXPECT_FALSE(app->IsDesktop());
  EXPECT_TRUE(scene->Find("GameCanvas/Controls/MobileControls")->activeSelf());
  EXPECT_FALSE(scene->Find("GameCanvas/Controls/DesktopControls")->activeSelf());
  // The frame rate is the one part not checked straight after loading, because it is set on the
  // first start and so needs a frame.
  engine.Frame(1 / 60.f);
  EXPECT_EQ(Time::targetFrameRate(), 60) << "set when the bootstrapper first starts";
}

TEST_F(BootstrapTest, LaunchChoiceOfTheKeyboardSchemeShowsTheDesktopControls) {
  // The choice is static and read while the scene loads, so it is set before Load. It goes back to
  // Mobile before the first assertion, so a failed ASSERT cannot leave Desktop behind for other
  // tests.
  ApplicationManager::launchPlatform = Platform::Desktop;
  Load(MainScene());
  ApplicationManager::launchPlatform = Platform::Mobile;
  ASSERT_TRUE(ApplicationManager::Instance()->IsDesktop());
  EXPECT_TRUE(scene->Find("GameCanvas/Controls/DesktopControls")->activeSelf());
  EXPECT_FALSE(scene->Find("GameCanvas/Controls/MobileControls")->activeSelf());
}

TEST_F(BootstrapTest, AMissingReferenceStopsTheBootstrapAtItsStep) {
  struct Case {
    const char* field;
    bool inputCreated;  // step 2 ran
  };
  // Removes one reference at a time. Without _platformControll the bootstrap stops before the
  // movement input exists; the other two are needed later, so the input is already there.
  for (Case c : {Case{"_platformControll", false}, Case{"_dialogManager", true}, Case{"_playerSpawnTransform", true}}) {
    // A new engine for each case, so no service or input from the case before can make the checks
    // pass.
    Engine e;
    Scene* s = e.CreateEmptyScene("main", 1);
    Json doc = MainScene();
    (*FindComponent(doc, "ApplicationManager"))[c.field] = nullptr;
    LogCapture log;
    Log::SetQuiet(true);
    SceneLoader::LoadJsonInto(*s, doc, "scenes/main.json");
    // Extra frames show that the bootstrap stays stopped and does not become ready a little later.
    for (int i = 0; i < 5; ++i) e.Frame(1 / 60.f);
    Log::SetQuiet(false);
    EXPECT_FALSE(ApplicationManager::Instance()->gameIsReady()) << c.field;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.field));
    EXPECT_EQ(PlatformControll::Instance()->movementInput() != nullptr, c.inputCreated) << c.field;
  }
}

TEST(LoadingViewTest, BarCreepsButNeverShowsFull) {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("loader", 0);
  SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [
    {"id": "view", "name": "View", "rectTransform": {}, "components": [
      {"type": "Canvas"}, {"type": "LoadingView", "_loadingBar": "bar", "_isAutoFill": true}],
     "children": [{"id": "bar", "name": "Bar", "rectTransform": {},
                   "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0}]}]}]})"),
                            "fixture.json");
  // The view keeps itself for the coming scene load.
  SceneObject* barObject = engine.persistentScene().Find("View/Bar");
  ASSERT_NE(barObject, nullptr);
  auto* bar = barObject->GetComponent<Image>();
  float last = 0;
  // Each frame may add 0.001 to 0.005, with a small allowance for rounding. After 60 frames the
  // bar is at 0.3 at most, so the limit should not cut a step short here.
  for (int i = 0; i < 60; ++i) {
    engine.Frame(1 / 60.f);
    EXPECT_GE(bar->fillAmount() - last, 0.001f - 1e-6f);
    EXPECT_LE(bar->fillAmount() - last, 0.005f + 1e-6f);
    last = bar->fillAmount();
  }
  // Even at the smallest step, 1000 frames add 1.0, enough to fill the bar if nothing held it
  // back. It must rest exactly at the limit.
  for (int i = 0; i < 1000; ++i) engine.Frame(1 / 60.f);
  EXPECT_FLOAT_EQ(bar->fillAmount(), LoadingView::AUTO_FILL_LIMIT);
  // The view survives the scene load it waits for, and goes when the bootstrap says so.
  ASSERT_NE(LoadingView::Instance(), nullptr);
  EXPECT_EQ(LoadingView::Instance()->gameObject().scene(), &engine.persistentScene());
  // The instance must be cleared at once; no frame runs between this call and the check.
  LoadingView::Instance()->DestroyView();
  EXPECT_EQ(LoadingView::Instance(), nullptr);
}

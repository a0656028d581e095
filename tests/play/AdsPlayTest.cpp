// Ads in whole-game runs on the real main scene, over the local ad network as
// it ships (a headless run's ads play to their end): continuing after the last
// life through a rewarded ad, also after a restart; the interstitial clock
// with its countdown; the recorder's music switch.
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/platform/common/AdServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/ADSManager.h"
#include "game/ads/AdBanner.h"
#include "game/ads/AdScreen.h"
#include "game/ads/TimerBeforeADS.h"
#include "game/audio/AudioManager.h"
#include "game/audio/core/SourceAudio.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/HideShow.h"
#include "game/visitors/PlayerHealthManager.h"
#include "tests/play/PlayFixture.h"

using namespace engine;

namespace {
struct AdsPlayTest : PlayFixture {
  PlayerHealthManager* health() { return Get<PlayerHealthManager>("PlayerHealthManager"); }
  SceneObject* dieWindow() { return Obj("ThreatsCanvas/DieWindow"); }
  AdScreen* screen(const char* name) { return Get<AdScreen>(std::string("AdScreens/") + name); }
  SourceAudio* music() { return AudioManager::Instance()->musicAudioSource(); }
  LocalAdNetwork* net() { return session->engine().GetSubsystem<AdServices>().localNetwork(); }
  TimerBeforeADS* countdown() {
    return session->engine().persistentScene().Find("ADSManager/AdsCanvas/Countdown")->GetComponent<TimerBeforeADS>();
  }
  // The minus key, once per life, then the die window within 5 s.
  void LoseEveryLife() {
    int frame = 0;
    session->SetInputScript([&](Input& in) {
      if (frame++ % 2 == 0)
        in.KeyDown(Key::Minus);
      else
        in.KeyUp(Key::Minus);
    });
    for (int i = 0; i < 10; ++i) session->Step();
    session->SetInputScript(nullptr);
    ASSERT_EQ(health()->playerHealth(), 0);
    for (int i = 0; i < 6 * 60 && !dieWindow()->activeSelf(); ++i) session->Step();
    ASSERT_TRUE(dieWindow()->activeSelf());
    ASSERT_FLOAT_EQ(Time::timeScale(), 0);
  }
  void PressContinue() { Get<Button>("ThreatsCanvas/DieWindow/ContinueButton")->Click(); }
  template <class F>
  bool StepUntil(F&& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      session->Step();
    }
    return done();
  }
  // Walks forward for a second; how far the body went.
  float WalkASecond() { return HoldKey(Key::W, 1).Length(); }
};
}  // namespace

namespace {
// The analytics events of a name in the run's journal, as parsed lines.
std::vector<nlohmann::json> Journal(const std::filesystem::path& dataDir, const std::string& name) {
  std::vector<nlohmann::json> found;
  std::ifstream f(dataDir / "analytics.jsonl");
  for (std::string line; std::getline(f, line);)
    if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded() && j.value("name", "") == name)
      found.push_back(j);
  return found;
}
}  // namespace

TEST_F(AdsPlayTest, AfterTheLastLifeContinueShowsTheRewardedAdAndThePlayerHasOneLifeAndMovesAgain) {
  StartRun(21, true);
  Seconds(3);  // the ads have loaded
  const float playerLevel = music()->Volume();
  LoseEveryLife();
  EXPECT_LT(WalkASecond(), 0.01f) << "frozen behind the die window";

  PressContinue();
  ASSERT_TRUE(StepUntil([&] { return screen("RewardedScreen")->isShowing(); }, 1));
  EXPECT_FLOAT_EQ(music()->Volume(), 0) << "silent at once for a rewarded ad";
  EXPECT_EQ(screen("RewardedScreen")->countdownText()->text(), "Reward in 6");
  EXPECT_FALSE(screen("RewardedScreen")->closeButton()->gameObject().activeSelf());
  ASSERT_TRUE(StepUntil([&] { return !dieWindow()->activeSelf(); }, 7));
  EXPECT_EQ(health()->playerHealth(), 1);
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("HealthCount", ""), "1");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  Seconds(1.3f);
  EXPECT_FALSE(screen("RewardedScreen")->isShowing());
  EXPECT_NEAR(music()->Volume(), playerLevel, 1e-4) << "back to the player's own level, not the facade's 0.12";
  EXPECT_NE(playerLevel, AudioManager::Instance()->musicVolume());
  EXPECT_GT(WalkASecond(), 0.3f) << "the night goes on";

  // What analytics heard: asked, started and watched, all for "addplayerhealth",
  // and the impression's revenue.
  for (const char* name : {"video_ads_available", "video_ads_started", "video_ads_watch"}) {
    SCOPED_TRACE(name);
    auto events = Journal(dataDir, name);
    ASSERT_EQ(events.size(), 2u) << "one line from each analytics service";
    EXPECT_EQ(events[0]["parameters"]["placement"], "addplayerhealth");
    EXPECT_EQ(events[0]["parameters"]["ad_type"], "rewarded");
  }
  EXPECT_EQ(Journal(dataDir, "video_ads_available")[0]["parameters"]["result"], "success");
  auto impression = Journal(dataDir, "ad_impression");
  ASSERT_EQ(impression.size(), 1u);
  EXPECT_EQ(impression[0]["parameters"]["ad_format"], "REWARDED");
  EXPECT_EQ(impression[0]["parameters"]["ad_unit_name"], "7c2d95e1f04ab338");
}

// The flow outlives the scene; after a restart its reward must reach the new
// scene's lives and close the new die window.
TEST_F(AdsPlayTest, AfterARestartContinueStillGivesTheLifeToTheNewScene) {
  StartRun(22, true);
  Seconds(3);
  ADSManager* flow = ADSManager::Instance();
  LoseEveryLife();
  Get<Button>("ThreatsCanvas/DieWindow/RestartButton")->Click();
  session->Step();
  ASSERT_TRUE(session->RunUntilReady());
  Seconds(1);
  EXPECT_EQ(ADSManager::Instance(), flow) << "the first flow lives on; the copy the scene brought is gone";
  EXPECT_EQ(flow->playerHealthManager(), health());
  LoseEveryLife();
  PressContinue();
  ASSERT_TRUE(StepUntil([&] { return !dieWindow()->activeSelf(); }, 8));
  EXPECT_EQ(health()->playerHealth(), 1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(AdsPlayTest, ARunOf130SecondsSeesTheCountdownAndThenAnInterstitial) {
  StartRun(23, true);
  TimerBeforeADS* view = countdown();
  std::vector<std::string> seen;
  bool interstitial = false;
  float shownAt = -1, closedAt = -1;
  float musicDuringAd = 1;
  for (int i = 0; i < 140 * 60; ++i) {
    session->Step();
    if (view->view()->isShow() && (seen.empty() || seen.back() != view->text()->text()))
      seen.push_back(view->text()->text());
    bool now = screen("InterstitialScreen")->isShowing();
    if (now && !interstitial) shownAt = i / 60.0f;
    if (!now && interstitial) closedAt = i / 60.0f;
    if (now) musicDuringAd = std::min(musicDuringAd, music()->Volume());
    interstitial = now;
  }
  const std::vector<std::string> expected{"ADS in: 5", "ADS in: 4", "ADS in: 3", "ADS in: 2", "ADS in: 1", "ADS in: 0"};
  EXPECT_EQ(seen, expected);
  EXPECT_NEAR(shownAt, 132, 1.5f);
  EXPECT_NEAR(closedAt - shownAt, 5, 0.2f);
  EXPECT_LT(musicDuringAd, 0.05f) << "the music fades out for the ad";
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("FirstAdShown", ""), "1");
  EXPECT_FALSE(view->view()->isShow());
}

// The recorder on the shelf: use it, watch the ad, and another track plays.
TEST_F(AdsPlayTest, TheRecorderOnTheShelfSwitchesTheMusicAfterItsRewardedAd) {
  StartRun(24, true);
  Seconds(3);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::string before = music()->CurrentKey;
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(Use("CassetteRecorder", {0, 0, 0}, [&] { return screen("RewardedScreen")->isShowing(); }));
    ASSERT_TRUE(StepUntil([&] { return !screen("RewardedScreen")->isShowing(); }, 8));
    EXPECT_NE(music()->CurrentKey, before);
    // A used thing answers again once the look has left it and come back.
    Work(Obj("Board")->transform().position(), false, 90, [] { return false; });
  }
}


// With no network the continue button brings the no-internet panel; nothing is
// shown or granted, and analytics hears that no ad was available.
TEST_F(AdsPlayTest, OfflineContinueOpensTheNoInternetPanelAndGrantsNothing) {
  StartRun(25, true, [](lastorder::Options& o) { o.offline = true; });
  Seconds(3);
  LoseEveryLife();
  PressContinue();
  ASSERT_TRUE(StepUntil([&] { return Obj("NotInternetPanel") != nullptr; }, 1));
  Seconds(8);
  EXPECT_FALSE(screen("RewardedScreen")->isShowing());
  EXPECT_TRUE(dieWindow()->activeSelf());
  EXPECT_EQ(health()->playerHealth(), 0);
  EXPECT_FALSE(net()->bannerVisible()) << "nothing loads without a network";

  auto available = Journal(dataDir, "video_ads_available");
  ASSERT_FALSE(available.empty());
  for (auto& e : available) {
    SCOPED_TRACE(e.dump());
    EXPECT_EQ(e["parameters"]["placement"], "addplayerhealth");
    EXPECT_EQ(e["parameters"]["result"], "not_available");
    EXPECT_TRUE(e["parameters"]["connection"] == 0 || e["parameters"]["connection"] == "0");
  }
  EXPECT_TRUE(Journal(dataDir, "video_ads_started").empty());
  EXPECT_TRUE(Journal(dataDir, "video_ads_watch").empty());
}

// The banner strip sits at the bottom in the middle and never covers the
// joystick or a button, on wide phones, on the window's size and on a
// squarish tablet, where it gets narrower.
TEST_F(AdsPlayTest, TheBannerNeverCoversTheJoystickOrTheButtons) {
  StartRun(26, true);
  Seconds(3);
  ASSERT_TRUE(net()->bannerVisible());
  auto* strip = dynamic_cast<RectTransform*>(&Obj("AdScreens/Banner/Strip")->transform());
  ASSERT_NE(strip, nullptr);
  const char* controls[] = {"Joystick", "JumpButton", "SprintButton", "UseButton", "SecondButton"};
  struct Size {
    float w, h;
  } sizes[] = {{1280, 720}, {2400, 1080}, {1024, 768}, {2960, 1440}};
  for (Size s : sizes) {
    SCOPED_TRACE(std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)));
    session->engine().input().SetScreenSize({s.w, s.h});
    Seconds(0.1f);
    UiRect b = strip->screenRect();
    EXPECT_NEAR(b.y, 0, 0.5f) << "at the bottom edge";
    EXPECT_NEAR(b.x + b.width / 2, s.w / 2, s.w * 0.15f) << "about the middle";
    EXPECT_GT(b.width, s.w * 0.2f);
    for (const char* name : controls) {
      SceneObject* o = nullptr;
      for (auto& obj : scene().AllObjects())
        if (obj->name == name && dynamic_cast<RectTransform*>(&obj->transform())) o = obj.get();
      ASSERT_NE(o, nullptr) << name;
      UiRect c = static_cast<RectTransform&>(o->transform()).screenRect();
      const bool overlap = b.x < c.x + c.width && c.x < b.x + b.width && b.y < c.y + c.height && c.y < b.y + b.height;
      EXPECT_FALSE(overlap) << name;
    }
  }

  // A control that moves after quiet frames moves the strip with it, to the
  // place a fresh placement gives.
  auto* banner = Obj("AdScreens/Banner")->GetComponent<AdBanner>();
  ASSERT_NE(banner, nullptr);
  Seconds(1);
  const UiRect before = strip->screenRect();
  for (auto& obj : scene().AllObjects())
    if (auto* rt = dynamic_cast<RectTransform*>(&obj->transform()); rt && obj->name == "SprintButton")
      rt->SetAnchoredPosition(rt->anchoredPosition() - Vec2{400, 0});
  Seconds(0.1f);
  const UiRect moved = strip->screenRect();
  EXPECT_FALSE(moved == before) << "the button moved towards the middle takes room from the strip";
  banner->Layout();
  const UiRect fresh = strip->screenRect();
  EXPECT_NEAR(moved.x, fresh.x, 1e-3f);
  EXPECT_NEAR(moved.width, fresh.width, 1e-3f);
  EXPECT_NEAR(moved.height, fresh.height, 1e-3f);
}

// The banner keeps each control's screen rectangle until something it depends
// on changes: every way a control's place can change, shown or hidden, moves
// the strip in the next frame to where a placement from scratch puts it.
TEST_F(AdsPlayTest, EveryChangeToAControlsPlaceMovesTheStripAtTheNextFrame) {
  StartRun(26, true);
  Seconds(3);
  ASSERT_TRUE(net()->bannerVisible());
  auto* strip = dynamic_cast<RectTransform*>(&Obj("AdScreens/Banner/Strip")->transform());
  auto* banner = Obj("AdScreens/Banner")->GetComponent<AdBanner>();
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(banner, nullptr);
  auto rectOf = [&](const char* path) {
    auto* rt = dynamic_cast<RectTransform*>(&Obj(path)->transform());
    EXPECT_NE(rt, nullptr) << path;
    return rt;
  };
  const char* controls = "GameCanvas/Controls";
  const char* mobile = "GameCanvas/Controls/MobileControls";
  RectTransform* sprint = rectOf("GameCanvas/Controls/MobileControls/SprintButton");
  const char* abilities = "GameCanvas/Controls/AbilityButtons";
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a control's own position", [&] { sprint->SetAnchoredPosition(sprint->anchoredPosition() - Vec2{300, 0}); }},
      {"its parent's anchors", [&] {
         rectOf(mobile)->SetAnchorMin(rectOf(mobile)->anchorMin() + Vec2{0, 0.01f});
         rectOf(mobile)->SetAnchorMax(rectOf(mobile)->anchorMax() + Vec2{0, 0.01f});
       }},
      {"a control's size", [&] { sprint->SetSizeDelta(sprint->sizeDelta() * 1.2f); }},
      {"moved under a hidden parent", [&] {
         Obj(mobile)->SetActive(false);
         Seconds(0.2f);
         sprint->SetAnchoredPosition(sprint->anchoredPosition() + Vec2{0, 10});
       }},
      {"the parent shown again and moved", [&] {
         Obj(mobile)->SetActive(true);
         rectOf(mobile)->SetAnchoredPosition(rectOf(mobile)->anchoredPosition() - Vec2{0, 10});
       }},
      {"a control under another parent", [&] { sprint->SetParent(rectOf(abilities), false); }},
      {"a grandparent's scale", [&] { rectOf(controls)->SetLocalScale({1.25f, 1.25f, 1}); }},
      {"a control rotated", [&] { sprint->SetLocalEulerAngles({0, 0, 45}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seconds(0.5f);
    const UiRect before = strip->screenRect();
    c.change();
    session->Step();
    const UiRect after = strip->screenRect();
    EXPECT_FALSE(after == before) << "the change takes room from the strip or gives it some";
    banner->LayoutAfresh();
    EXPECT_TRUE(strip->screenRect() == after) << "as a placement from scratch";
  }
}

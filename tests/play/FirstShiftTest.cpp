// The first shift as a newcomer plays it, on the real main scene with scripted
// keyboard and mouse: from the tutorial spawn along the route line to the
// breaker box, lights on, through the side door, the rules closed with a click,
// every lesson followed in order, and the first visitor served. The next run
// starts inside with the lights on, and the analytics file holds the playtime.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/devices/ButtonRollerShutters.h"
#include "game/devices/CardReader.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/Gate.h"
#include "game/devices/KioskLightsControll.h"
#include "game/kiosk/Board.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/ResourcesManager.h"
#include "game/kiosk/ShavermOpen.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/onboarding/PlayOnboarding.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/HideShow.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/PathToObjectFinder.h"
#include "game/visitors/ScreamsManager.h"

using namespace engine;

namespace {

struct FirstShiftTest : PlayFixture {
  PlayOnboarding& tutorial() { return *Get<PlayOnboarding>("PlayOnboarding"); }
  PathToObjectFinder& route() { return *Get<PathToObjectFinder>("RouteGuide"); }
  Vec3 At(const std::string& path) { return Obj(path)->transform().position(); }
  bool Lesson(const std::string& path) {
    SceneObject* o = Obj(path);
    if (auto* s = o->GetComponent<CollectItemsSpawner>()) return s->lessonIsPlay();
    if (auto* b = o->GetComponent<Board>()) return b->lessonIsPlay();
    return false;
  }
  // A new run of the game on the same data folder, as a player starting it again.
  void RunAgain(uint64_t seed) {
    session.reset();
    lastorder::Options o;
    o.headless = true;
    o.seed = seed;
    o.controls = "desktop";
    o.dataDir = dataDir.string();
    session = std::make_unique<lastorder::Session>(o);
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    ASSERT_TRUE(session->RunUntilReady());
    session->Step();
  }
  std::vector<nlohmann::json> Analytics() {
    std::vector<nlohmann::json> lines;
    std::ifstream f(dataDir / "analytics.jsonl");
    for (std::string l; std::getline(f, l);) lines.push_back(nlohmann::json::parse(l));
    return lines;
  }
};

TEST_F(FirstShiftTest, FromTheStreetThroughEveryLessonToTheFirstSaleThenInsideNextTime) {
  StartRun(21, false);
  session->Step();
  Vec3 start = LinkToPlayerInScene::Player()->transform().position();
  EXPECT_GT(start.z, 4) << "the first run starts on the street";
  ASSERT_EQ(tutorial().phase(), "walk-in");
  ASSERT_TRUE(route().lineRendedererEnabled()) << "the route line shows the way";

  // Along the route: the first point closes its line on arrival.
  ASSERT_TRUE(WalkTo(At("RoutePoint0"), 1.2f, 900));
  for (int i = 0; i < 30 && route().lineRendedererEnabled(); ++i) session->Step();
  session->Step();
  EXPECT_TRUE(route().lineRendedererEnabled()) << "the next route is drawn at once";
  ASSERT_TRUE(WalkTo(At("RoutePoint1"), 0.8f, 900));
  session->Step();
  EXPECT_TRUE(Obj("OnboardingCanvas/AbilityHand")->activeSelf()) << "the pointing hand shows the use button";
  EXPECT_TRUE(Obj("OnboardingCanvas/AbilityCircle")->activeSelf());

  // Lights on at the breaker box outside; the gate swings shut, the door may be opened.
  auto* lights = Get<KioskLightsControll>("KioskLights");
  ASSERT_TRUE(Use("BreakerBox", {0.14f, 0.02f, 0}, [&] { return lights->lightEnabled(); })) << "lights on from outside";
  Seconds(0.7f);
  EXPECT_TRUE(Get<Gate>("ExitGate")->isShut());
  Door* door = Get<Door>("KioskDoor");
  EXPECT_TRUE(door->isEnabled());
  ASSERT_TRUE(WalkTo(At("RoutePoint2"), 0.5f, 600));
  ASSERT_TRUE(Use("KioskDoor", {0.05f, 1.15f, 0.5f}, [&] { return door->isOpen(); })) << "the side door opens";
  session->Step();
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("OnboardingEnded", "0"), "1");
  EXPECT_FALSE(route().lineRendedererEnabled());
  EXPECT_FALSE(Obj("OnboardingCanvas/AbilityHand")->activeSelf());

  // The rules: closed with the mouse on their button (Tab frees the cursor).
  auto* rules = Get<HideShow>("GameRules");
  Seconds(0.5f);
  ASSERT_TRUE(rules->isShow());
  Seconds(2);
  EXPECT_TRUE(rules->isShow()) << "the rules wait for the player";
  Tap(Key::Tab);
  ClickAt(Obj("OnboardingCanvas/GameRules/Sheet/CloseButton")->GetComponent<RectTransform>()->screenRect().center());
  Tap(Key::Tab);
  Seconds(0.5f);
  ASSERT_FALSE(rules->isShow()) << "the close button ends the rules";

  // In through the door, then the lessons in order.
  ASSERT_TRUE(WalkTo({3.0f, 0, -1.9f}, 0.3f, 300));
  ASSERT_TRUE(WalkTo({0.6f, 0, -1.9f}, 0.3f, 600)) << "walked in";
  ASSERT_TRUE(WalkTo({0.0f, 0, -1.7f}, 0.2f, 300)) << "to the middle of the kiosk, where every station is in reach";
  EXPECT_EQ(tutorial().lesson(), 1);
  auto* grill = Get<ShawarmaAppliance>("ShawarmaGrill");
  ASSERT_TRUE(Use("GrillSwitch", {0, 0.06f, 0}, [&] { return grill->IsEnable; })) << "grill on";
  session->Step();
  EXPECT_EQ(tutorial().lesson(), 2);
  auto* meat = Get<CollectItemsSpawner>("Meat Tray");
  ASSERT_TRUE(Use("ShawarmaGrill", {0, 0.45f, 0.1f}, [&] { return meat->count() > 0; })) << "meat filled";
  session->Step();
  EXPECT_EQ(tutorial().lesson(), 3);
  auto* spawner = Get<HumansSpawner>("HumansSpawner");
  EXPECT_EQ(spawner->spawnedCount(), 0) << "nobody comes while the shutter is down";
  ASSERT_TRUE(Use("ShutterButton", {0, 0, 0.02f}, [&] { return !Obj("RollerShutter")->activeSelf(); }))
      << "shutter up";
  session->Step();
  EXPECT_EQ(tutorial().lesson(), 4);
  Seconds(1.2f);
  Ref<Human> visitor(spawner->curClient());
  ASSERT_TRUE(visitor) << "the first visitor is on the way";
  Seconds(4);
  EXPECT_TRUE(Obj("DancingMonster")->activeSelf());

  const char* stocks[][4] = {{"Lavash Stack", "Lavash", "Board/LavashView", "0.06"},
                             {"Meat Tray", "Meat", "Board/MeatView", "0.04"},
                             {"Tomato Bowl", "Tomato", "Board/TomatoView", "0.08"},
                             {"Cucumber Bowl", "Cucumber", "Board/CucumberView", "0.08"},
                             {"Onion Bowl", "Onion", "Board/OnionView", "0.08"},
                             {"Sauce Bottles", "Sauce", "Board/SauceView", "0.12"}};
  for (auto& s : stocks) {
    SCOPED_TRACE(s[0]);
    EXPECT_TRUE(Lesson(s[0])) << "its lesson is on";
    ASSERT_TRUE(TakeAndLay(s[0], {0, std::stof(s[3]), 0}, s[1], s[2]));
    session->Step();
    EXPECT_FALSE(Lesson(s[0]));
  }
  session->Step();
  EXPECT_EQ(tutorial().lesson(), 7);
  EXPECT_TRUE(Get<ShavermOpen>("OpenShawarma")->lessonIsPlay());

  // The visitor at the window orders once looked at; wrap and hand over.
  for (int i = 0; i < 12 * 60 && visitor && visitor->isApproaching(); ++i) session->Step();
  ASSERT_TRUE(Work(At("Window") + Vec3{0, 0.1f, 0}, false, 300, [&] { return ray()->playerLookToWindow(); }));
  Seconds(1.5f);
  SceneObject* ready = Obj("Shawarma");
  ASSERT_TRUE(Use("OpenShawarma", {0, 0.05f, 0}, [&] { return ready->activeSelf(); })) << "wrapped";
  session->Step();
  EXPECT_EQ(tutorial().lesson(), 8);
  EXPECT_TRUE(Get<CardReader>("CardReader")->lessonIsPlay());
  ASSERT_TRUE(Use("CardReader", {0, 0.03f, 0}, [&] { return !ready->activeSelf(); })) << "paid";
  EXPECT_EQ(MyScripts::ResourcesManager::Instance()->GetResourceValue(MyScripts::EResourceType::Money), 100);
  EXPECT_FALSE(Get<CardReader>("CardReader")->lessonIsPlay());
  EXPECT_FALSE(Get<ScreamsManager>("ScreamsManager")->enabled());
  for (int i = 0; i < 15 * 60 && visitor; ++i) session->Step();
  ASSERT_FALSE(visitor);
  session->Step();
  EXPECT_TRUE(Get<ScreamsManager>("ScreamsManager")->enabled()) << "screamers once the first visitor has left";
  EXPECT_FALSE(Obj("DancingMonster")->activeSelf());
  // Past the first whole minute, so the analytics check has long answered.
  while (session->engine().time().time < 62) session->Step();
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("BrindleTotalPlaytime", "0"), "2");

  // The next run: inside, lights on, the lessons again, the minutes go on.
  RunAgain(22);
  Vec3 inside = LinkToPlayerInScene::Player()->transform().position();
  EXPECT_LT(inside.z, 0);
  EXPECT_LT(std::fabs(inside.x), 2);
  EXPECT_TRUE(Get<KioskLightsControll>("KioskLights")->lightEnabled());
  EXPECT_EQ(tutorial().phase(), "lessons");
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("BrindleTotalPlaytime", "0"), "3");
  session->Finish();

  // The analytics file: the playtime minutes, each to both services, one JSON object per line.
  std::vector<std::string> names;
  for (auto& l : Analytics()) {
    ASSERT_TRUE(l.contains("time") && l.contains("service") && l.contains("name") && l.contains("parameters"));
    if (l["name"].get<std::string>().find("playtime") != std::string::npos)
      names.push_back(l["service"].get<std::string>() + " " + l["name"].get<std::string>());
  }
  auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_TRUE(has("events playtime_scary_2min")) << ::testing::PrintToString(names);
  EXPECT_TRUE(has("report playtime_scary_2min"));
  EXPECT_TRUE(has("events total_playtime_scary_2min"));
  EXPECT_TRUE(has("report total_playtime_scary_2min"));
}

}  // namespace

// The tutorial on the real main scene: which branch a run takes, the order of
// the lessons and what each waits for, when visitors and screamers are let
// loose, and the playtime minutes. The analytics services are recording ones
// whose availability check has answered before the main scene starts.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include "engine/platform/common/AnalyticsServices.h"
#include "game/devices/ButtonRollerShutters.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/Gate.h"
#include "game/devices/KioskLightsControll.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/kiosk/SwitcherEnableSawarmaAppliance.h"
#include "game/onboarding/PlayOnboarding.h"
#include "game/shell/SaveSystem.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/PathToObjectFinder.h"
#include "game/visitors/ScreamsManager.h"

using namespace engine;

namespace {

// Two lists keep names sent to the event log apart from names sent to the report service. The
// recording services append to them through references, so a test reads the fixture's own copy.
struct Names {
  std::vector<std::string> events, reports;
};

struct RecordingReport : AnalyticsReportService {
  Names& n;
  explicit RecordingReport(Names& names) : n(names) {}
  void Activate(const AnalyticsConfiguration&) override {}
  void ReportEvent(const std::string& name, const std::string&) override { n.reports.push_back(name); }
  void ReportAdRevenue(const AdRevenueRecord&) override {}
};

// Answers "available" on a worker thread before the check call returns.
struct RecordingLog : AnalyticsEventLog {
  Names& n;
  explicit RecordingLog(Names& names) : n(names) {}
  std::unique_ptr<AnalyticsAvailabilityCheck> CheckAvailability(CheckContinuation c) override {
    // The join makes the answer arrive before this call returns. It also keeps the reference
    // capture of c valid, because the thread ends before the parameter does.
    std::thread([&c] { c(AnalyticsAvailability::Available); }).join();
    // The answer has already been given, so no pending check is left to hand back.
    return nullptr;
  }
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>&) override { n.events.push_back(name); }
};

struct PlayOnboardingTest : PlayFixture {
  Names names;
  void Start(const std::string& saves) {
    // The hook must be assigned before StartRunWithSaves, because it is what puts the recording
    // services in place ahead of the main scene. Set later, it would miss the names sent at the
    // start of play.
    beforeMainScene = [this] {
      auto& s = session->engine().GetSubsystem<AnalyticsServices>();
      s.SetReportService(std::make_unique<RecordingReport>(names));
      s.SetEventLog(std::make_unique<RecordingLog>(names));
    };
    StartRunWithSaves(11, saves);
    session->Step();
  }
  PlayOnboarding& tutorial() { return *Get<PlayOnboarding>("PlayOnboarding"); }
  HumansSpawner& spawner() { return *Get<HumansSpawner>("HumansSpawner"); }
  ScreamsManager& screams() { return *Get<ScreamsManager>("ScreamsManager"); }
  SceneObject& dancer() { return *Obj("DancingMonster"); }
  // Keeps the order in which names were logged, so tests can index the result. The substring match
  // picks up both the per-run names and the ones beginning with total_playtime.
  std::vector<std::string> Playtime() {
    std::vector<std::string> r;
    for (auto& e : names.events)
      if (e.find("playtime") != std::string::npos) r.push_back(e);
    return r;
  }
};

TEST_F(PlayOnboardingTest, AReturningPlayerSkipsTheWalkInLightsOnDoorUsableAndTheGrillSwitchFirst) {
  Start(R"({"OnboardingEnded":"1"})");
  EXPECT_EQ(tutorial().phase(), "lessons");
  // Lesson 1 is the grill switch lesson, which is why its highlight is expected to be playing
  // below.
  EXPECT_EQ(tutorial().lesson(), 1);
  EXPECT_TRUE(Get<KioskLightsControll>("KioskLights")->lightEnabled());
  EXPECT_TRUE(Get<Door>("KioskDoor")->isEnabled());
  EXPECT_TRUE(Get<Gate>("ExitGate")->isShut());
  EXPECT_FALSE(Get<PathToObjectFinder>("RouteGuide")->lineRendedererEnabled()) << "no route is drawn";
  EXPECT_TRUE(Get<SwitcherEnableSawarmaAppliance>("GrillSwitch")->lessonIsPlay());
  EXPECT_FALSE(Obj("OnboardingCanvas/AbilityHand")->activeSelf());
}

TEST_F(PlayOnboardingTest, AFirstRunStartsOnTheStreetWithTheRouteToTheFirstPointAndEverythingShut) {
  Start("");
  EXPECT_EQ(tutorial().phase(), "walk-in");
  EXPECT_TRUE(Get<PathToObjectFinder>("RouteGuide")->lineRendedererEnabled());
  EXPECT_FALSE(Get<KioskLightsControll>("KioskLights")->lightEnabled());
  Door* door = Get<Door>("KioskDoor");
  EXPECT_FALSE(door->isOpen());
  EXPECT_FALSE(door->isEnabled());
  EXPECT_FALSE(Get<Gate>("ExitGate")->isShut()) << "the gate stands open";
  EXPECT_TRUE(Obj("RollerShutter")->activeSelf()) << "the shutter is down";
  EXPECT_FALSE(Get<ShawarmaAppliance>("ShawarmaGrill")->IsEnable);
  EXPECT_EQ(Get<CollectItemsSpawner>("Meat Tray")->count(), 0);
  EXPECT_FALSE(spawner().enabled());
  EXPECT_FALSE(screams().enabled());
  EXPECT_FALSE(dancer().activeSelf());
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("OnboardingEnded", "0"), "0") << "written only once the door opens";
}

TEST_F(PlayOnboardingTest, ALifetimeCountOf41GivesMinuteOneAndFortyTwoAndStoresFortyTwoAtOnce) {
  Start(R"({"OnboardingEnded":"1","BrindleTotalPlaytime":"41"})");
  // The first minute is counted at the start, not after sixty seconds: the run's own count becomes
  // 1 and the stored 41 becomes 41 + 1 = 42.
  EXPECT_EQ(Playtime(), (std::vector<std::string>{"playtime_scary_1min", "total_playtime_scary_42min"}));
  EXPECT_EQ(names.reports, (std::vector<std::string>{"playtime_scary_1min", "total_playtime_scary_42min"}));
  EXPECT_EQ(SaveSystem::Instance()->GiveInfo("BrindleTotalPlaytime", "0"), "42");
  // Slightly over a minute, so exactly one more boundary is crossed. It adds one name for the run
  // and one for the lifetime, which makes 2 + 2 = 4.
  Seconds(60.1f);
  EXPECT_EQ(Playtime().size(), 4u);
  EXPECT_EQ(Playtime()[2], "playtime_scary_2min");
  EXPECT_EQ(Playtime()[3], "total_playtime_scary_43min");
}

TEST_F(PlayOnboardingTest, AnUnreadableCountStartsFromZero) {
  Start(R"({"OnboardingEnded":"1","BrindleTotalPlaytime":"lots"})");
  // Text that is no number counts as 0, so the lifetime count starts at 0 + 1 = 1 and equals the
  // run's count.
  EXPECT_EQ(Playtime(), (std::vector<std::string>{"playtime_scary_1min", "total_playtime_scary_1min"}));
}

TEST_F(PlayOnboardingTest, VisitorsOnlyAfterTheShutterLessonScreamersOnlyOnceTheFirstVisitorHasLeft) {
  Start(R"({"OnboardingEnded":"1"})");
  auto* grill = Get<ShawarmaAppliance>("ShawarmaGrill");
  auto* meat = Get<CollectItemsSpawner>("Meat Tray");
  // A meat stock already filled lets the grill lesson pass at once.
  meat->AddCollectItem(meat->startCount());
  ASSERT_TRUE(Use("GrillSwitch", {0, 0.06f, 0}, [&] { return grill->IsEnable; })) << "grill on";
  // Two lessons have to pass here, the switch and then the grill, so two steps are given before
  // lesson 3 is expected.
  session->Step();
  session->Step();
  EXPECT_EQ(tutorial().lesson(), 3) << "the filled stock passed the grill lesson at once";
  EXPECT_TRUE(Get<ButtonRollerShutters>("ShutterButton")->lessonIsPlay());

  // Far longer than the one second the first visitor needs once the spawner is on, so a count of
  // zero shows that the spawner is being held back and is not just slow.
  Seconds(20);
  EXPECT_EQ(spawner().spawnedCount(), 0) << "no visitor before the shutter is open";
  EXPECT_FALSE(spawner().enabled());

  ASSERT_TRUE(Use("ShutterButton", {0, 0, 0.02f}, [&] { return !Obj("RollerShutter")->activeSelf(); })) << "shutter up";
  session->Step();
  EXPECT_EQ(tutorial().lesson(), 4);
  EXPECT_TRUE(spawner().enabled());
  Seconds(1.2f);
  // Held as a Ref because the visitor is removed later in the test: the loops and the final
  // assertion use it to see that removal.
  Ref<Human> visitor(spawner().curClient());
  ASSERT_TRUE(visitor) << "the first visitor comes a second after the spawner is on";
  // Together with the 1.2 seconds above this makes 5.2 seconds since the shutter opened, just past
  // the five at which the dancer shows.
  Seconds(4);
  EXPECT_TRUE(dancer().activeSelf()) << "the dancer shows five seconds into the visitor phase";
  EXPECT_EQ(tutorial().lesson(), 6);
  // Having a visitor at the kiosk, or reaching lesson 6, is not enough; screamers wait for the
  // visitor to be gone.
  EXPECT_FALSE(screams().enabled());

  // The shutter rolled down on the visitor sends it away.
  for (int i = 0; i < 12 * 60 && visitor && visitor->isApproaching(); ++i) session->Step();
  // A use needs the look to come back onto the button.
  ASSERT_TRUE(Work(Obj("ShutterButton")->transform().position() + Vec3{0, 0.6f, 0}, false, 120,
                   [&] { return !ray()->currentInteractable(); }));
  ASSERT_TRUE(Use("ShutterButton", {0, 0, 0.02f}, [&] { return Obj("RollerShutter")->activeSelf(); })) << "down";
  // The bound of 900 steps makes a visitor that never leaves fail the assertion below, where an
  // open loop would hang the test.
  for (int i = 0; i < 15 * 60 && visitor; ++i) session->Step();
  ASSERT_FALSE(visitor) << "the visitor walked off and was removed";
  // The tutorial gets one more step to notice the removal before its effects on the screamers and
  // the dancer are read.
  session->Step();
  EXPECT_TRUE(screams().enabled()) << "screamers start once the first visitor has left";
  EXPECT_FALSE(dancer().activeSelf());
}

}  // namespace

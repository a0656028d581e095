// The night clock: the start value from the store, the calendar's reading, the
// freeze at time scale 0, storing the time left (halves to even) on quit and
// whenever the game goes to the background, and the win window.
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/ui/HideShow.h"
#include "game/visitors/PlayerWinManager.h"
#include "tests/game/visitors/ThreatsFixture.h"

using namespace threats_test;

namespace {
const char* NIGHT = R"({"objects": [
  {"id": "saves", "name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
  {"id": "calendar", "name": "Calendar", "rectTransform": {},
   "components": [{"type": "CanvasGroup"}, {"type": "HideShow", "_duration": 0.3}],
   "children": [{"id": "time", "name": "Time", "rectTransform": {}, "components": [{"type": "Text", "text": "--:--"}]}]},
  {"id": "win", "name": "WinWindow", "active": false, "rectTransform": {},
   "children": [{"id": "again", "name": "Again", "rectTransform": {}, "components": [{"type": "Button"}]}]},
  {"name": "Night", "components": [{"type": "PlayerWinManager", "_text": "calendar/Time", "_calendar": "calendar",
     "_winWindow": "win", "_resetButtonClick": "win/Again"}]}
]})";

struct PlayerWinManagerTest : ThreatsFixture {
  PlayerWinManager* night = nullptr;
  Text* text = nullptr;
  HideShow* calendar = nullptr;
  SceneObject* winWindow = nullptr;

  void Start(const std::string& stored = "", bool calendarShown = true) {
    if (!stored.empty()) StoreBefore(stored);
    Load(NIGHT);
    night = Get<PlayerWinManager>("Night");
    text = Get<Text>("Calendar/Time");
    calendar = Get<HideShow>("Calendar");
    winWindow = Obj("WinWindow");
    if (calendarShown) calendar->Show();
    Frames(1);
  }
};
}  // namespace

TEST_F(PlayerWinManagerTest, AFirstNightIsNinetyMinutesAndTheCalendarFirstReads8959) {
  Start();
  EXPECT_NEAR(night->timer(), 5400 - DT, 1e-3f);
  EXPECT_EQ(text->text(), "89:59") << "the first frame is taken off and the seconds are cut";
}

TEST_F(PlayerWinManagerTest, TheNightStartsFromTheStoredTimeWhereZeroMeansAFullNight) {
  struct Case {
    const char* stored;
    float start;
    const char* firstReading;
  } cases[] = {{"", 5400, "89:59"},
               {R"({"TimeRemaining":"0"})", 5400, "89:59"},
               {R"({"TimeRemaining":"754"})", 754, "12:33"},
               {R"({"TimeRemaining":"61"})", 61, "01:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ThreatsWorld w;
    if (*c.stored) w.StoreBefore(c.stored);
    w.Load(NIGHT);
    w.Get<HideShow>("Calendar")->Show();
    w.Frames(1);
    EXPECT_NEAR(w.Get<PlayerWinManager>("Night")->timer(), c.start - DT, 1e-3f);
    EXPECT_EQ(w.Get<Text>("Calendar/Time")->text(), c.firstReading);
  }
}

// -100 would be a night already won, 99999 a night that never ends.
TEST_F(PlayerWinManagerTest, AStoredTimeOutsideANightIsAWarningAndAFullNight) {
  for (const char* stored : {"-100", "5401", "99999999999", "12.5"}) {
    SCOPED_TRACE(stored);
    ThreatsWorld w;
    w.StoreBefore(std::string(R"({"TimeRemaining":")") + stored + "\"}");
    w.Load(NIGHT);
    w.Frames(1);
    EXPECT_NEAR(w.Get<PlayerWinManager>("Night")->timer(), 5400 - DT, 1e-3f);
    ASSERT_EQ(w.log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "\"TimeRemaining\""));
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, std::string("\"") + stored + "\""));
  }
}

// A kill or a crash never costs more than a few seconds of the night.
TEST_F(PlayerWinManagerTest, WhileTheNightRunsTheTimeLeftIsStoredEveryFewSeconds) {
  Start(R"({"TimeRemaining":"300"})");
  for (int frame = 0; frame < 20 * 60; ++frame) {
    Frames(1);
    float stored = std::stof(Stored("TimeRemaining"));
    ASSERT_LE(stored - night->timer(), PlayerWinManager::TIME_SAVE_PERIOD + 0.5f) << "frame " << frame;
    ASSERT_GE(stored - night->timer(), -0.5f);
  }
  EXPECT_EQ(Stored("TimeRemaining"), "280");
}

// Each frame's 1/60 s taken off a 32-bit float near 5400 rounds, and a night
// used to end about 11 s late; counted exactly it ends on its 324000th frame.
TEST_F(PlayerWinManagerTest, AFullNightLasts5400SecondsToTheFrame) {
  Start();  // its frame is the first of the night
  int frames = 1;
  while (!winWindow->activeSelf() && frames < 400000) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 5400 * 60);
}

TEST_F(PlayerWinManagerTest, TheReadingIsWholeMinutesAndTheSecondsWithinThem) {
  struct Case {
    float seconds;
    const char* shown;
  } cases[] = {{5400, "90:00"}, {5399.99f, "89:59"}, {754, "12:34"},  {754.9f, "12:34"},
               {60, "01:00"},   {59.99f, "00:59"},   {0.4f, "00:00"}, {-0.3f, "00:00"}};
  for (const Case& c : cases) EXPECT_EQ(PlayerWinManager::FormatRemaining(c.seconds), c.shown) << c.seconds;
}

TEST_F(PlayerWinManagerTest, TheTextChangesOnlyWhileTheCalendarIsShownButTheTimeRunsRegardless) {
  Start("", false);
  Seconds(10);
  EXPECT_EQ(text->text(), "--:--");
  EXPECT_NEAR(night->timer(), 5390, 0.05f);
  calendar->Show();
  Frames(1);
  // Ten seconds of 32-bit steps off 5400 drift by a few hundredths: read the clock itself.
  EXPECT_EQ(text->text(), PlayerWinManager::FormatRemaining(night->timer()));
}

TEST_F(PlayerWinManagerTest, TimeScaleZeroFreezesTheNight) {
  Start(R"({"TimeRemaining":"300"})");
  Seconds(2);
  const float before = night->timer();
  const std::string reading = text->text();
  Time::SetTimeScale(0);  // a die window is up
  Seconds(30);
  EXPECT_FLOAT_EQ(night->timer(), before);
  EXPECT_EQ(text->text(), reading);
  Time::SetTimeScale(1);
  Seconds(1);
  EXPECT_NEAR(night->timer(), before - 1, 0.05f);
}

TEST_F(PlayerWinManagerTest, TheTimeLeftIsStoredRoundedHalvesToEven) {
  struct Case {
    float seconds;
    long stored;
  } cases[] = {{754.5f, 754}, {12.5f, 12}, {13.5f, 14}, {754.49f, 754}, {754.51f, 755}, {0.5f, 0}};
  for (const Case& c : cases) EXPECT_EQ(PlayerWinManager::RoundHalfToEven(c.seconds), c.stored) << c.seconds;
}

// 755 s stored, two frames of a quarter second: 754.5 s left when the game is left.
TEST_F(PlayerWinManagerTest, LeavingTheGameStoresTheTimeLeftAndTheNextStartContinuesFromIt) {
  struct Case {
    const char* how;
    void (*leave)(Engine&);
    bool stores;
  } cases[] = {
      {"quit", [](Engine& e) { e.SendApplicationQuit(); }, true},
      {"focus lost", [](Engine& e) { e.SendApplicationFocus(false); }, true},
      {"sent to the background", [](Engine& e) { e.SendApplicationPause(true); }, true},
      {"focus back", [](Engine& e) { e.SendApplicationFocus(true); }, false},
      {"back from the background", [](Engine& e) { e.SendApplicationPause(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ThreatsWorld w;
    w.StoreBefore(R"({"TimeRemaining":"755"})");
    w.Load(NIGHT);
    w.engine.Frame(0.25f);
    w.engine.Frame(0.25f);
    ASSERT_FLOAT_EQ(w.Get<PlayerWinManager>("Night")->timer(), 754.5f);
    c.leave(w.engine);
    EXPECT_EQ(w.Stored("TimeRemaining"), c.stores ? "754" : "755");
  }

  // The next run picks up the stored 754 s: 12 minutes 34 seconds.
  ThreatsWorld first;
  first.StoreBefore(R"({"TimeRemaining":"755"})");
  first.Load(NIGHT);
  first.engine.Frame(0.25f);
  first.engine.Frame(0.25f);
  first.engine.SendApplicationQuit();
  const std::string saves = first.engine.GetSubsystem<Preferences>().GetString("Saves");
  ThreatsWorld next;
  next.StoreBefore(saves);
  next.Load(NIGHT);
  next.engine.Frame(0);
  EXPECT_FLOAT_EQ(next.Get<PlayerWinManager>("Night")->timer(), 754);
}

TEST_F(PlayerWinManagerTest, TheWinWindowComesOnceWhenTheNightIsOverAndFreezesTheGame) {
  SpawnPlayer({0, 0.05f, 0});
  Start(R"({"TimeRemaining":"2"})");
  float t = SecondsUntil([&] { return winWindow->activeSelf(); }, 5);
  EXPECT_NEAR(t, 2 - DT, 0.05f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(player->canPlay());
  EXPECT_EQ(Stored("TimeRemaining"), "0") << "a won night is over: the next one is a full night";

  winWindow->SetActive(false);
  Time::SetTimeScale(1);
  Seconds(3);
  EXPECT_FALSE(winWindow->activeSelf()) << "once only";

  // Leaving after the win never stores a negative time (which would read as a night already won).
  engine.SendApplicationQuit();
  EXPECT_EQ(Stored("TimeRemaining"), "0");
}

TEST_F(PlayerWinManagerTest, WinRestartLetsTimeRunAndReloadsTheMainSceneLeavingTheStore) {
  Start(R"({"TimeRemaining":"1","HealthCount":"2"})");
  Seconds(2);
  ASSERT_TRUE(winWindow->activeSelf());
  Get<Button>("WinWindow/Again")->Click();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(Stored("HealthCount"), "2");
  EXPECT_TRUE(engine.GetSubsystem<Preferences>().HasKey("Saves"));
}

// The main scene's calendar is up from the start and its win window fades in on real time.
TEST_F(PlayerWinManagerTest, TheSceneCalendarReadsFromTheStartAndItsWinWindowFadesIn) {
  StoreBefore(R"({"TimeRemaining":"2"})");
  Load(R"({"objects": [{"name": "SaveSystem", "components": [{"type": "SaveSystem"}]}]})");
  SceneLoader::LoadInto(*scene, "scenes/main/threats.json");
  Frames(1);
  Text* sceneText = Get<Text>("ThreatsCanvas/Calendar/Time");
  EXPECT_EQ(sceneText->text(), "00:01");
  SceneObject* window = Obj("ThreatsCanvas/WinWindow");
  float t = SecondsUntil([&] { return window->activeSelf(); }, 4);
  EXPECT_GT(t, 1.9f);
  ASSERT_FLOAT_EQ(Time::timeScale(), 0);
  Seconds(2);
  EXPECT_FLOAT_EQ(window->GetComponent<CanvasGroup>()->alpha(), 1);
}

// What a newcomer meets in the first minutes, on the real main scene with
// scripted keyboard and mouse: the street has edges and nothing falls out of
// the world for good, a double jump at the serving counter ends on the floor,
// a question goes with the visitor who asked it, and a recording made inside
// the kiosk replays inside the kiosk on a fresh machine.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ui/Button.h"
#include "game/devices/ButtonRollerShutters.h"
#include "game/visitors/DialogManager.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumansSpawner.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct NewcomerTest : PlayFixture {
  FirstPersonCharacter& Player() { return *LinkToPlayerInScene::Player(); }
  Vec3 Feet() { return Player().transform().position(); }
  // Holds keys for `frames` frames (mouse still), then lets go.
  void Hold(std::vector<Key> keys, int frames) {
    session->SetInputScript([keys](Input& in) {
      for (Key k : keys) in.KeyDown(k);
    });
    for (int i = 0; i < frames; ++i) session->Step();
    session->SetInputScript([keys](Input& in) {
      for (Key k : keys) in.KeyUp(k);
    });
    session->Step();
    session->SetInputScript(nullptr);
  }
  // Turns the body with the mouse until it faces `yaw` (degrees, 0 = -Z).
  void Face(float yaw) {
    for (int i = 0; i < 240; ++i) {
      float diff = Wrap(yaw - Angles(Player().transform().forward()).x);
      if (std::fabs(diff) < 1) break;
      session->SetInputScript([diff](Input& in) { in.MouseMove(in.mousePosition(), {std::clamp(-diff * 4, -60.f, 60.f), 0}); });
      session->Step();
    }
    session->SetInputScript(nullptr);
  }
  bool InsideTheFence(Vec3 p) { return std::fabs(p.x) < 25 && p.z > -17 && p.z < 18.5f; }
};

TEST_F(NewcomerTest, TheStreetHasEdgesAndAFallOutOfTheWorldComesBack) {
  StartRun(3, false);
  struct Walk {
    const char* where;
    float yaw;
  };
  // Down the street both ways, and away from the kiosk across the road.
  for (Walk w : {Walk{"west", 90}, Walk{"east", -90}, Walk{"across the road", 180}}) {
    SCOPED_TRACE(w.where);
    Face(w.yaw);
    Hold({Key::W, Key::LeftShift}, 14 * 60);
    Vec3 p = Feet();
    EXPECT_TRUE(InsideTheFence(p)) << p.x << ", " << p.z;
    EXPECT_GT(p.y, -0.05f) << "still on the ground";
  }
  // Should anything still get below the world, it comes back where it last stood.
  Vec3 stood = Feet();
  Player().transform().SetPosition({60, 0.5f, 60});  // past the ground's edge
  Seconds(4);
  EXPECT_NEAR(Distance(Feet(), stood), 0, 0.3f) << Feet().x << ", " << Feet().y << ", " << Feet().z;
  EXPECT_TRUE(Player().IsGrounded());
}

TEST_F(NewcomerTest, ADoubleJumpAtTheServingCounterEndsOnTheKioskFloor) {
  StartRun(4, true);
  Face(180);  // towards the serving window
  session->SetInputScript([](Input& in) { in.KeyDown(Key::W), in.KeyDown(Key::Space); });
  for (int i = 0; i < 15; ++i) session->Step();
  session->SetInputScript([](Input& in) { in.KeyUp(Key::Space); });
  for (int i = 0; i < 5; ++i) session->Step();
  session->SetInputScript([](Input& in) { in.KeyDown(Key::Space); });  // the second jump, in the air
  for (int i = 0; i < 40; ++i) session->Step();
  session->SetInputScript([](Input& in) { in.KeyUp(Key::Space); });
  int perched = 0;
  for (int i = 0; i < 120; ++i) {
    session->Step();
    if (Player().IsGrounded() && Feet().y > 0.5f) ++perched;
  }
  session->SetInputScript([](Input& in) { in.KeyUp(Key::W); });
  session->Step();
  EXPECT_EQ(perched, 0) << "stood on the counter's edge";
  EXPECT_NEAR(Feet().y, 0.11f, 0.05f) << "back on the kiosk floor";
  EXPECT_LT(Feet().z, -0.66f) << "in front of the counter";
}

TEST_F(NewcomerTest, TheOwnersNoteOpensFromWhereThePlayerStarts) {
  StartRun(5, true);
  ASSERT_TRUE(Work(Obj("OwnersNote")->transform().position(), false, 400,
                   [&] { return ray()->currentInteractable() && ray()->currentInteractable()->gameObject().name == "OwnersNote"; }))
      << "the look reaches the note without walking (nothing stands in the way)";
}

TEST_F(NewcomerTest, AQuestionGoesWithItsVisitorWhenTheShutterSendsItAway) {
  StartRun(6, true);
  auto* spawner = Get<HumansSpawner>("HumansSpawner");
  ASSERT_NE(spawner, nullptr);
  OpenTheKioskForVisitors();
  Seconds(1.2f);
  Ref<Human> visitor(spawner->curClient());
  ASSERT_TRUE(visitor);
  visitor->EbableQuestion();
  for (int i = 0; i < 12 * 60 && visitor->isApproaching(); ++i) session->Step();
  ASSERT_TRUE(Work(Obj("Window")->transform().position() + Vec3{0, 0.1f, 0}, false, 300,
                   [&] { return ray()->playerLookToWindow(); }));
  Seconds(1.5f);
  DialogManager* dialogs = DialogManager::Instance();
  ASSERT_TRUE(dialogs->questionOpen());
  SceneObject* refuse = Obj("DialogCanvas/RefuseButton");
  ASSERT_NE(refuse, nullptr);
  ASSERT_TRUE(refuse->activeSelf());
  EXPECT_EQ(session->engine().input().cursorLockState, CursorLockMode::Confined) << "the answers free the cursor";
  // Not answering, the player captures the cursor again (Tab) to look at the shutter button.
  session->SetInputScript([](Input& in) { in.KeyDown(Key::Tab); });
  session->Step();
  session->SetInputScript([](Input& in) { in.KeyUp(Key::Tab); });
  session->Step();
  ASSERT_EQ(session->engine().input().cursorLockState, CursorLockMode::Locked);

  auto* shutter = Get<ButtonRollerShutters>("ShutterButton");
  ASSERT_TRUE(Use("ShutterButton", {0, 0, 0.03f}, [&] { return shutter->windowClosed(); }));
  Seconds(2.5f);
  ASSERT_TRUE(visitor && visitor->isLeaving());
  EXPECT_FALSE(dialogs->questionOpen());
  EXPECT_FALSE(refuse->activeSelf()) << "the buttons go with the question";
  EXPECT_FALSE(Obj("DialogCanvas/AgreeButton")->activeSelf());

  // The next visitor walks up; the old question's refuse must not reach it.
  for (int i = 0; i < 30 * 60 && !(spawner->curClient() && spawner->curClient() != visitor.Get()); ++i) session->Step();
  Ref<Human> next(spawner->curClient());
  ASSERT_TRUE(next && next.Get() != visitor.Get());
  refuse->GetComponent<Button>()->onClick.Raise();
  session->Step();
  EXPECT_FALSE(next->isLeaving());
}

TEST_F(NewcomerTest, ARecordingMadeInsideTheKioskReplaysInsideOnAFreshDataFolder) {
  const fs::path dir = fs::temp_directory_path() / ("lo_replay_" + std::to_string(::getpid()));
  dataDir = dir;  // removed by the fixture
  fs::remove_all(dir);
  fs::create_directories(dir / "player");
  const fs::path recording = dir / "run.jsonl";
  std::ofstream(dir / "player" / "preferences.json") << R"({"Saves": "{\"OnboardingEnded\":\"1\"}"})";
  Vec3 recordedStart, recordedEnd;
  {
    lastorder::Options o;
    o.headless = true;
    o.seed = 11;
    o.controls = "desktop";
    o.systemLanguageCode = "de";
    o.dataDir = (dir / "player").string();
    o.record = recording.string();
    lastorder::Session s(o);
    std::string error;
    ASSERT_TRUE(s.Start(error)) << error;
    ASSERT_TRUE(s.RunUntilReady());
    recordedStart = LinkToPlayerInScene::Player()->transform().position();
    s.SetInputScript([](Input& in) { in.KeyDown(Key::A); });
    for (int i = 0; i < 60; ++i) s.Step();
    recordedEnd = LinkToPlayerInScene::Player()->transform().position();
  }
  const std::string playerPrefs = [&] {
    std::stringstream ss;
    ss << std::ifstream(dir / "player" / "preferences.json").rdbuf();
    return ss.str();
  }();
  EXPECT_LT(recordedStart.z, 0) << "a returning player starts inside";

  // On another machine: nothing saved, an English system.
  lastorder::Options o;
  o.headless = true;
  o.systemLanguageCode = "en";
  o.dataDir = (dir / "replay").string();
  o.replay = recording.string();
  {
    lastorder::Session s(o);
    std::string error;
    ASSERT_TRUE(s.Start(error)) << error;
    ASSERT_TRUE(s.RunUntilReady());
    EXPECT_EQ(s.options().controls, "desktop");
    EXPECT_NEAR(Distance(LinkToPlayerInScene::Player()->transform().position(), recordedStart), 0, 1e-3f);
    while (s.Step()) {
    }
    EXPECT_NEAR(Distance(LinkToPlayerInScene::Player()->transform().position(), recordedEnd), 0, 1e-3f);
  }
  std::stringstream replayed;
  replayed << std::ifstream(dir / "replay" / "preferences.json").rdbuf();
  EXPECT_NE(replayed.str().find("OnboardingEnded"), std::string::npos);
  EXPECT_NE(replayed.str().find("German"), std::string::npos) << "the recorded machine's language";
  std::stringstream player;
  player << std::ifstream(dir / "player" / "preferences.json").rdbuf();
  EXPECT_EQ(player.str(), playerPrefs) << "the player's own saves are untouched";

  // A replay never writes over saved preferences.
  lastorder::Session again(o);
  std::string error;
  EXPECT_FALSE(again.Start(error));
  EXPECT_NE(error.find("already holds preferences.json"), std::string::npos) << error;
}

}  // namespace

namespace {

// A headless first run asks the system's locale as a windowed one does.
TEST_F(NewcomerTest, AHeadlessFirstRunTakesTheSystemLanguage) {
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* stored;
  };
  const Case cases[] = {
      {"uk_UA.UTF-8", "en_US.UTF-8", "Russian"},  // LC_ALL wins
      {"", "de_DE.UTF-8", "German"},
      {"C", "tr_TR", "Turkish"},  // "C" names no language
      {"", "fr_FR.UTF-8", "English"},
  };
  const std::string savedAll = getenv("LC_ALL") ? getenv("LC_ALL") : "", savedLang = getenv("LANG") ? getenv("LANG") : "";
  dataDir = fs::temp_directory_path() / ("lo_locale_" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + " / " + c.lang);
    fs::remove_all(dataDir);
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    lastorder::Options o;
    o.headless = true;
    o.seed = 1;
    o.dataDir = dataDir.string();
    {
      lastorder::Session s(o);
      std::string error;
      ASSERT_TRUE(s.Start(error)) << error;
      ASSERT_TRUE(s.RunUntilReady());
    }
    std::stringstream prefs;
    prefs << std::ifstream(dataDir / "preferences.json").rdbuf();
    EXPECT_NE(prefs.str().find(std::string("\"Lang\":\"") + c.stored + "\""), std::string::npos) << prefs.str();
  }
  setenv("LC_ALL", savedAll.c_str(), 1);
  setenv("LANG", savedLang.c_str(), 1);
}

}  // namespace

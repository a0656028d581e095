// Lives: the start number from the store, each loss moving the creature a
// stage, the death that waits up to 5 s or until the player is within 3 of its
// cause, the die window's buttons, and the minus key.
#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/visitors/EnemyUnderGround.h"
#include "game/visitors/PlayerHealthManager.h"
#include "tests/game/visitors/ThreatsFixture.h"

using namespace threats_test;

namespace {
// A small scene with what the manager needs. Heights and poses are indexed by lives: entry 5 is
// -2.2, the creature's starting height, and entry 0 is ground level. The pose objects carry their
// index as the second character of the name, which Stage() reads.
const char* LIVES = R"({"objects": [
  {"id": "saves", "name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
  {"id": "creature", "name": "Creature", "transform": {"position": [0, -2.2, 7]},
   "components": [{"type": "EnemyUnderGround", "_enemyStadiesHight": [0, -0.5, -1, -1.4, -1.8, -2.2],
                   "_enemiePoses": ["p0", "p1", "p2", "p3", "p4", "p5"]}],
   "children": [{"id": "p0", "name": "P0"}, {"id": "p1", "name": "P1"}, {"id": "p2", "name": "P2"},
                {"id": "p3", "name": "P3"}, {"id": "p4", "name": "P4"}, {"id": "p5", "name": "P5"}]},
  {"id": "door", "name": "DoorCreature", "transform": {"position": [1, 0, -4]}},
  {"id": "die", "name": "DieWindow", "active": false, "rectTransform": {},
   "children": [{"id": "continue", "name": "Continue", "rectTransform": {}, "components": [{"type": "Button"}]},
                {"id": "restart", "name": "Restart", "rectTransform": {}, "components": [{"type": "Button"}]}]},
  {"name": "Health", "components": [{"type": "PlayerHealthManager", "_playerStartHealth": 5,
     "_enemyUnderGround": "creature", "_dieWindow": "die", "_continueButton": "die/Continue",
     "_restartButtonClick": "die/Restart"}]}
]})";

struct PlayerHealthManagerTest : ThreatsFixture {
  PlayerHealthManager* health = nullptr;
  EnemyUnderGround* creature = nullptr;
  SceneObject* dieWindow = nullptr;

  // The player stands `distance` in front of the creature's spot in the street.
  void Start(float distance = 20, const std::string& stored = "") {
    // The store has to be filled before the scene loads, because the manager takes its lives from
    // it at the start.
    if (!stored.empty()) StoreBefore(stored);
    // The creature stands at z = 7, so the default distance of 20 puts the player at z = -13.
    SpawnPlayer({0, 0.05f, 7 - distance});
    Load(LIVES);
    health = Get<PlayerHealthManager>("Health");
    creature = Get<EnemyUnderGround>("Creature");
    dieWindow = Obj("DieWindow");
    // One frame lets the manager read the lives and show them on the creature before the test
    // looks.
    Frames(1);
  }
  // Reads the stage from the one active pose: with only "P3" active, '3' - '0' gives 3. None or
  // several active give -1, so a pose left on by mistake fails the comparison.
  int Stage() const {
    int stage = -1, shown = 0;
    for (Transform* c : creature->transform().children())
      if (c->gameObject().activeSelf()) {
        stage = c->gameObject().name[1] - '0';
        ++shown;
      }
    return shown == 1 ? stage : -1;
  }
  // No frame runs between the losses, so they all land at the same moment of game time.
  void LoseLives(int n) {
    for (int i = 0; i < n; ++i) health->RemoveHealth();
  }
  Button* Btn(const std::string& name) { return Get<Button>("DieWindow/" + name); }
};
}  // namespace

TEST_F(PlayerHealthManagerTest, LivesAtStartComeFromTheStoreWhereZeroMeansTheStartNumber) {
  struct Case {
    const char* stored;
    int lives;
  } cases[] = {{"", 5},
               {R"({"HealthCount":"0"})", 5},
               {R"({"HealthCount":"3"})", 3},
               {R"({"HealthCount":"5"})", 5},
               {R"({"HealthCount":"1"})", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ThreatsWorld fresh;  // each case is its own first start
    Engine& e = fresh.engine;
    if (*c.stored) fresh.StoreBefore(c.stored);
    fresh.Load(LIVES);
    e.Frame(DT);
    auto* h = fresh.Get<PlayerHealthManager>("Health");
    EXPECT_EQ(h->playerHealth(), c.lives);
    float y = fresh.Get<EnemyUnderGround>("Creature")->transform().localPosition().y;
    // A copy of the heights in LIVES, indexed by lives: 3 lives expect -1.4. Change both together.
    const float heights[] = {0, -0.5f, -1, -1.4f, -1.8f, -2.2f};
    EXPECT_FLOAT_EQ(y, heights[c.lives]) << "the creature shows the lives from the start";
  }
}

// Lives outside 0..the start number would leave the creature off its stages
// (and -7 made the minus key do nothing, 999 gave 999 lives).
TEST_F(PlayerHealthManagerTest, StoredLivesOutsideTheNightsRangeAreAWarningAndFullLives) {
  // One value below zero, one just above the start number of 5, one far above it, and one too
  // large for a 32-bit int.
  for (const char* stored : {"-7", "6", "999", "99999999999"}) {
    SCOPED_TRACE(stored);
    ThreatsWorld fresh;
    fresh.StoreBefore(std::string(R"({"HealthCount":")") + stored + "\"}");
    fresh.Load(LIVES);
    fresh.Frames(1);
    EXPECT_EQ(fresh.Get<PlayerHealthManager>("Health")->playerHealth(), 5);
    // Exactly one warning, and it must name both the key and the rejected text, so the bad entry
    // can be found from the log.
    ASSERT_EQ(fresh.log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(fresh.log.Contains(LogLevel::Warning, "\"HealthCount\""));
    EXPECT_TRUE(fresh.log.Contains(LogLevel::Warning, std::string("\"") + stored + "\""));
  }
}

TEST_F(PlayerHealthManagerTest, EachLossMovesTheCreatureAStageAndIsStored) {
  Start();
  EXPECT_EQ(Stage(), 5);
  // Stops at 1, because the loss that reaches 0 starts a death. The lives, the pose and the store
  // are all checked without a frame, so RemoveHealth() must update the three before it returns.
  for (int lives = 4; lives >= 1; --lives) {
    health->RemoveHealth();
    EXPECT_EQ(health->playerHealth(), lives);
    EXPECT_EQ(Stage(), lives);
    EXPECT_EQ(Stored("HealthCount"), std::to_string(lives));
  }
  EXPECT_FALSE(health->isDying());
}

TEST_F(PlayerHealthManagerTest, TheMainMinusKeyTakesALifeAndTheKeypadsDoesNot) {
  Start();
  // The keypad press sits between two main presses: it must leave the 4 lives alone, and the last
  // press then shows that the main key still works.
  struct Press {
    Key key;
    int livesAfter;
  } presses[] = {{Key::Minus, 4}, {Key::KeypadMinus, 4}, {Key::Minus, 3}};
  for (const Press& p : presses) {
    engine.input().BeginFrame();
    engine.input().KeyDown(p.key);
    engine.Frame(DT);
    // The release gets a frame of its own, so the next press in the table counts as a new one and
    // not as a key still held.
    engine.input().BeginFrame();
    engine.input().KeyUp(p.key);
    engine.Frame(DT);
    EXPECT_EQ(health->playerHealth(), p.livesAfter) << KeyName(p.key);
    EXPECT_EQ(Stage(), p.livesAfter);
  }
}

// The last life: the window waits up to 5 s, less if the player is or comes within 3 of the creature.
TEST_F(PlayerHealthManagerTest, TheDieWindowComesWithinFiveSecondsOrWhenThePlayerIsNear) {
  // 3.5 is just outside the radius of 3 and waits the full 5 s, while 2.5 is inside it and brings
  // the window at once. In the last case the player is far away until 2 s, then steps close and
  // ends the wait there.
  struct Case {
    float distance;  // from the creature when the last life goes
    float walkInAt;  // seconds after which the player steps to 2 from it (-1: never)
    float windowBy;  // when the window is up
  } cases[] = {{20, -1, 5.0f}, {3.5f, -1, 5.0f}, {2.5f, -1, 0.0f}, {20, 2.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + ", walk in at " + std::to_string(c.walkInAt));
    ThreatsWorld f;
    f.SpawnPlayer({0, 0.05f, 7 - c.distance});
    f.Load(LIVES);
    f.Frames(1);
    auto* h = f.Get<PlayerHealthManager>("Health");
    SceneObject* window = f.Obj("DieWindow");
    for (int i = 0; i < 5; ++i) h->RemoveHealth();
    EXPECT_EQ(h->playerHealth(), 0);
    EXPECT_EQ(f.Stored("HealthCount"), "0");
    float t = 0;
    bool walked = false;
    // Counts game time frame by frame until the window shows. The limit of 10 s ends the loop if
    // it never does, and the time check below then fails.
    while (!window->activeSelf() && t < 10) {
      if (c.walkInAt >= 0 && !walked && t >= c.walkInAt) {
        // z = 5 is 2 from the creature at z = 7, inside the radius. The flag makes sure the player
        // is moved only once.
        f.MovePlayer({0, 0.05f, 5});
        walked = true;
      }
      f.engine.Frame(DT);
      t += DT;
    }
    EXPECT_NEAR(t, c.windowBy, 0.05f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0) << "the game stands still behind the window";
    EXPECT_FALSE(f.player->canPlay());
  }
}

TEST_F(PlayerHealthManagerTest, LossesAtZeroLivesStayAtZeroAndStartNoSecondDeath) {
  Start();
  LoseLives(5);
  LoseLives(2);  // another loss before the window, then the minus key behind it
  // Longer than the 5 s wait, so the first death has run its course and its window is up.
  Seconds(6);
  ASSERT_TRUE(dieWindow->activeSelf());
  LoseLives(1);
  EXPECT_EQ(health->playerHealth(), 0);
  EXPECT_EQ(Stage(), 0);
  // The first death ended with the window, so a true value here would mean that one of the extra
  // losses had started another.
  EXPECT_FALSE(health->isDying());
  EXPECT_FALSE(log.Contains(LogLevel::Error, "no height")) << "the display is never asked for a stage below 0";
  EXPECT_EQ(Stored("HealthCount"), "0");
}

TEST_F(PlayerHealthManagerTest, ContinueAsksTheAdFlowAndItsRewardGivesOneLifeBack) {
  Start();
  LoseLives(5);
  Seconds(5.5f);
  ASSERT_TRUE(dieWindow->activeSelf());

  Btn("Continue")->Click();
  // No ad flow in this build yet: the step stops with an error, and the window stays.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"AddPlayerHealth\""));
  EXPECT_TRUE(dieWindow->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);

  // Called directly in place of the ad. It has to undo the death as a whole: one life from 0, the
  // creature back to stage 1, the store updated, the window closed and the clock running.
  health->AddHealth();  // what the ad flow's reward does
  EXPECT_EQ(health->playerHealth(), 1);
  EXPECT_EQ(Stage(), 1);
  EXPECT_EQ(Stored("HealthCount"), "1");
  EXPECT_FALSE(dieWindow->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  // The player's control is checked only after two frames, unlike the lives, window and clock,
  // which change within the call.
  Frames(2);
  EXPECT_TRUE(player->canPlay());
}

TEST_F(PlayerHealthManagerTest, TheDoorCreatureKillsWithoutALifeAndContinuingGivesNoSixth) {
  Start(20);
  // The player at z = -13 is about 9 from the door creature at (1, 0, -4), so nearness can't cut
  // the wait short and the full 5 s pass. The lives aren't touched.
  health->SlowDieFromEnemy(&Obj("DoorCreature")->transform());
  EXPECT_EQ(health->playerHealth(), 5);
  float t = SecondsUntil([&] { return dieWindow->activeSelf(); }, 10);
  EXPECT_NEAR(t, 5, 0.05f);
  // Lives are capped at the start number, so 5 stays 5, yet the call must still close the window.
  health->AddHealth();
  EXPECT_EQ(health->playerHealth(), 5);
  EXPECT_EQ(Stage(), 5);
  EXPECT_FALSE(dieWindow->activeSelf());
}

TEST_F(PlayerHealthManagerTest, FastDieShowsTheWindowAtOnceEvenWithADeathUnderWay) {
  Start(20);
  health->SlowDieFromEnemy(&Obj("DoorCreature")->transform());
  // One second into the wait, with about four left. FastDie() must show the window inside the
  // call, without waiting for the rest or for a frame.
  Seconds(1);
  health->FastDie();
  EXPECT_TRUE(dieWindow->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

TEST_F(PlayerHealthManagerTest, RestartResetsTheStoreAndLoadsTheMainSceneAgain) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running side by side out of each other's
  // folders.
  fs::path root = fs::temp_directory_path() / ("threats-assets-" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "night.json") << R"({"objects": [{"name": "FreshNight"}]})";
  // The asset roots are shared by the whole process, so they are kept here and put back at the end
  // for the tests that follow.
  const auto roots = Assets::Roots();
  // At the front, so this folder's night.json is found before any other of the same path.
  Assets::AddRootFront(root.string());
  // Both build slots hold the same file, so the scene's content can't tell which was loaded. The
  // build index checked at the end does.
  engine.SetBuildScenes({"scenes/night.json", "scenes/night.json"});

  Start();
  LoseLives(5);
  Seconds(5.5f);
  ASSERT_TRUE(dieWindow->activeSelf());
  Btn("Restart")->Click();
  // The store is cleared and the clock restarted inside the click, while the new scene is only
  // looked for after the next frame.
  EXPECT_FALSE(engine.GetSubsystem<Preferences>().HasKey("Saves"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  engine.Frame(DT);
  // Looked up through the engine, because the fixture's own pointers were taken from the scene
  // before the restart.
  ASSERT_NE(engine.activeScene()->Find("FreshNight"), nullptr);
  EXPECT_EQ(engine.activeScene()->buildIndex(), 1);

  Assets::SetRoots(roots);
  fs::remove_all(root);
}

// The main scene's wiring: the lives move its creature, and its die window fades
// in on real time although the game clock stands still behind it.
TEST_F(PlayerHealthManagerTest, TheSceneDieWindowFadesInWhileTheGameIsFrozen) {
  // The save system is put in first, so it is already there when the threats scene is loaded and
  // its manager starts.
  Load(R"({"objects": [{"name": "SaveSystem", "components": [{"type": "SaveSystem"}]}]})");
  SceneLoader::LoadInto(*scene, "scenes/main/threats.json");
  Frames(1);
  auto* sceneHealth = scene->FindComponent<PlayerHealthManager>();
  auto* sceneCreature = scene->FindComponent<EnemyUnderGround>();
  ASSERT_NE(sceneHealth, nullptr);
  ASSERT_NE(sceneCreature, nullptr);
  // The height at full lives, taken before any loss. It is compared with the height at 0 lives, so
  // the test doesn't depend on the scene's exact numbers.
  const float full = sceneCreature->transform().localPosition().y;
  for (int i = 0; i < 5; ++i) sceneHealth->RemoveHealth();
  EXPECT_GT(sceneCreature->transform().localPosition().y, full) << "out of the ground at 0 lives";
  SceneObject* window = scene->Find("ThreatsCanvas/DieWindow");
  ASSERT_NE(window, nullptr);
  float t = SecondsUntil([&] { return window->activeSelf(); }, 6);
  EXPECT_NEAR(t, 5, 0.05f);
  ASSERT_FLOAT_EQ(Time::timeScale(), 0);
  // These frames run with the game clock at 0, so a fade driven by scaled time would never get
  // anywhere. Full alpha shows that it runs on real time.
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(window->GetComponent<CanvasGroup>()->alpha(), 1);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "PlayerHealthManager"));
}

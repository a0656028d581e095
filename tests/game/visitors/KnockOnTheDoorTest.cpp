// The knock at the side door: when events come, how many knocks sound, the
// fire's and the creature's 30 s windows, and what each costs, on a small scene
// with the real door and lock, lives, and the camera view's night vision.
#include <string>

#include "engine/render/ScreenEffect.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/visitors/KnockOnTheDoor.h"
#include "game/visitors/PlayerHealthManager.h"
#include "tests/game/visitors/ThreatsFixture.h"

using namespace threats_test;

namespace {
// Door and creature are laid out so that the tests can start from a door that is shut but
// unlocked: the lock's isOpen is true while the door's is false. The underground creature has six
// heights and six poses, for zero to five lives, and starts at -2.2, the height of the fifth
// stage. The audio object has no sounds set, which is what the knock counter relies on.
const char* SCENE = R"({"objects": [
  {"id": "saves", "name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
  {"id": "audio", "name": "Audio", "components": [{"type": "AudioManager"}]},
  {"id": "creatureUnder", "name": "Under", "transform": {"position": [0, -2.2, 9]},
   "components": [{"type": "EnemyUnderGround", "_enemyStadiesHight": [0, -0.5, -1, -1.4, -1.8, -2.2],
                   "_enemiePoses": ["p0", "p1", "p2", "p3", "p4", "p5"]}],
   "children": [{"id": "p0", "name": "P0"}, {"id": "p1", "name": "P1"}, {"id": "p2", "name": "P2"},
                {"id": "p3", "name": "P3"}, {"id": "p4", "name": "P4"}, {"id": "p5", "name": "P5"}]},
  {"id": "die", "name": "DieWindow", "active": false, "rectTransform": {},
   "children": [{"id": "continue", "name": "Continue", "rectTransform": {}, "components": [{"type": "Button"}]},
                {"id": "restart", "name": "Restart", "rectTransform": {}, "components": [{"type": "Button"}]}]},
  {"id": "health", "name": "Health", "components": [{"type": "PlayerHealthManager", "_playerStartHealth": 5,
     "_enemyUnderGround": "creatureUnder", "_dieWindow": "die", "_continueButton": "die/Continue",
     "_restartButtonClick": "die/Restart"}]},
  {"id": "door", "name": "Door", "transform": {"position": [2, 0, -2]},
   "components": [{"type": "BoxCollider", "center": [0, 1.1, 0.5], "size": [0.06, 2.2, 1]},
                  {"type": "Door", "_openAngle": 95, "_closeAngle": 0, "_lock": "lock", "isOpen": false}]},
  {"id": "lock", "name": "Lock", "transform": {"position": [1.9, 1.1, -1]},
   "components": [{"type": "DoorLock", "_door": "door", "isOpen": true}]},
  {"id": "fire", "name": "Fire", "active": false},
  {"id": "enemy", "name": "Creature", "active": false, "transform": {"position": [4, 0, -1.5]}},
  {"id": "gameCanvas", "name": "GameCanvas", "rectTransform": {}},
  {"id": "view", "name": "CameraView", "active": false, "rectTransform": {},
   "children": [{"id": "exit", "name": "Exit", "rectTransform": {}, "components": [{"type": "Button"}]},
                {"id": "nv", "name": "NightVision", "rectTransform": {}, "components": [{"type": "Button"}]}]},
  {"id": "cam0", "name": "Cam0", "active": false, "components": [{"type": "Camera"}, {"type": "ScreenEffect"}]},
  {"id": "cam1", "name": "Cam1", "active": false, "components": [{"type": "Camera"}, {"type": "ScreenEffect"}]},
  {"id": "cameras", "name": "Cameras", "components": [{"type": "SecureDisplayManager",
     "_cameraVariants": ["cam0", "cam1"], "_cameraEffectsControllers": ["cam0", "cam1"],
     "_defaultCanvas": "gameCanvas", "_cameraViewCanvas": "view", "_exitButton": "view/Exit",
     "_nightVisionButton": "view/NightVision",
     "_cameraViewEffectVariants": [{"name": "day"}, {"base": "nightVision", "name": "night"}]}]},
  {"id": "knock", "name": "Knock", "components": [{"type": "KnockOnTheDoor", "_fire": "fire", "_enemy": "enemy",
     "_playerHealthManager": "health", "_door": "door", "_doorLock": "lock", "_securityDisplayManager": "cameras"}]}
]})";

// The numbers are the results of the event's draw, and NextThreatIs compares against them, so the
// values must stay in step with that draw.
enum class Threat { Fire = 0, Creature = 1 };

// A complete small world around the knocking event, with shortcuts for what a test does as the
// player: shut and lock the door, open the camera view, switch night vision. The pointers belong
// to the scene and are filled in after it is loaded; a test that destroys one of these objects
// must not use its pointer afterwards.
struct KnockWorld : ThreatsWorld {
  KnockOnTheDoor* knock = nullptr;
  Door* door = nullptr;
  DoorLock* lock = nullptr;
  PlayerHealthManager* health = nullptr;
  SecureDisplayManager* cameras = nullptr;
  SceneObject* fire = nullptr;
  SceneObject* enemy = nullptr;

  // The scene text is a parameter so that a test can swap one object for another. The replacement
  // must keep the names looked up below.
  explicit KnockWorld(const std::string& scene = SCENE) {
    // The player stands inside, well over 3 from the creature's spot.
    SpawnPlayer({-3, 0.05f, -1.5f});
    Load(scene);
    knock = Get<KnockOnTheDoor>("Knock");
    door = Get<Door>("Door");
    lock = Get<DoorLock>("Lock");
    health = Get<PlayerHealthManager>("Health");
    cameras = Get<SecureDisplayManager>("Cameras");
    fire = Obj("Fire");
    enemy = Obj("Creature");
    // One frame runs before the test body, so the components have had their first update before a
    // test touches them.
    Frames(1);
  }

  // Counts knocks through the log: with no sound to play, each attempt leaves a line saying that
  // "Knock" cannot play. The number is a total since the log was last empty, so it does not start
  // again with a second event.
  int knocks() const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.find("\"Knock\" cannot play") != std::string::npos) ++n;
    return n;
  }
  // The next draw of the event decides `threat`; nothing else draws meanwhile.
  static void NextThreatIs(Threat threat) {
    // Tries seeds 1, 2, 3 and so on until the first draw gives the wanted threat. If seed 1 draws
    // 0 and the creature is wanted, for instance, it moves on to seed 2.
    for (uint64_t s = 1;; ++s) {
      Random::Seed(s);
      if (Random::Range(0, 2) == static_cast<int>(threat)) {
        // The trial above used up the draw, so the same seed is set again to let the event make
        // it.
        Random::Seed(s);
        return;
      }
    }
  }
  // Runs to the frame in which the first event starts (480 s into the scene).
  void ToFirstEvent(Threat threat) {
    // Most of the waiting is done before the seed is chosen, so random draws made during those
    // minutes cannot use up the prepared value.
    Seconds(479.5f);
    ASSERT_FALSE(knock->knockStarted());
    NextThreatIs(threat);
    // SecondsUntil gives a negative result when the limit passes, so this fails if no event starts
    // within the second.
    ASSERT_GT(SecondsUntil([&] { return knock->knockStarted(); }, 1), -1);
  }
  // Leaves the door shut and locked. The door is closed first if it stands open, and the lock is
  // looked at before it is used, as it would be in play. For the lock, isOpen being false means
  // locked.
  void Lock() {
    if (door->isOpen()) door->OpenOrCloseDoor();
    Seconds(0.5f);
    lock->OnLookEnter();
    lock->OnInteract();
    ASSERT_FALSE(lock->isOpen());
  }
  void OpenCameraView() { cameras->EnableCamera(); }
  void ToggleNightVision() { Get<engine::Button>("CameraView/NightVision")->Click(); }
  bool dieWindowUp() { return Obj("DieWindow")->activeSelf(); }
};

// Each TEST_F gets a world of its own by inheritance. The plain TESTs build KnockWorld themselves,
// because they need several worlds or a changed scene.
struct KnockOnTheDoorTest : ::testing::Test, KnockWorld {};
}  // namespace

TEST_F(KnockOnTheDoorTest, NothingComesInTheFirstEightMinutesThenTheFirstEventAtFourHundredEighty) {
  Seconds(299.9f);
  EXPECT_FALSE(knock->isEnabled());
  Seconds(0.2f);
  EXPECT_TRUE(knock->isEnabled()) << "knocks are allowed 300 s in";
  NextThreatIs(Threat::Fire);
  // The search counts from its own start, so the 299.9 s and 0.2 s already run are added. About
  // 180 s remain, which the limit of 200 covers.
  float started = SecondsUntil([&] { return knock->knockStarted(); }, 200) + 300.1f;
  EXPECT_NEAR(started, 480, 0.1f);
  EXPECT_EQ(knocks(), 0) << "no knock before the event";
  EXPECT_TRUE(fire->activeSelf()) << "the fire breaks out as the event starts";
  // The extra 0.05 s is three frames of slack around the knock due at one second.
  Seconds(1.05f);
  EXPECT_EQ(knocks(), 1) << "the first knock a second later";
}

// A fire put out (its object hidden, as the extinguisher leaves it) at various
// moments: no life lost, no knock after the wait that was running, and the
// event ends at the end of that wait.
TEST(KnockOnTheDoorFire, APutOutFireCostsNothingAndEndsTheKnockingAfterTheRunningWait) {
  struct Case {
    float outAt;
    int knocks;
    float eventEnds;
  } cases[] = {{0.5f, 1, 11}, {5, 1, 11}, {15, 2, 21}, {29, 3, 31}};
  // Knocks fall at 1, 11 and 21 s, and a fire that is out ends the event at the next ten-second
  // mark after a knock. Out at 15 s, it has had the knocks at 1 and 11, and the wait until 21
  // closes the event. Out at 0.5 s, the first knock still sounds, and the end comes at 11.
  for (const Case& c : cases) {
    KnockWorld run;  // each case is a scene of its own
    run.ToFirstEvent(Threat::Fire);
    run.Seconds(c.outAt);
    run.fire->SetActive(false);
    float ends = c.outAt + run.SecondsUntil([&] { return !run.knock->knockStarted(); }, 40);
    EXPECT_NEAR(ends, c.eventEnds, 0.1f) << "fire out at " << c.outAt;
    // Another ten seconds cover the time in which a further knock would have been due.
    run.Seconds(10);
    EXPECT_EQ(run.knocks(), c.knocks) << "fire out at " << c.outAt;
    EXPECT_EQ(run.health->playerHealth(), 5) << "fire out at " << c.outAt;
    EXPECT_FALSE(run.knock->knockStarted());
  }
}

// The fire is checked on both sides of its 30 s limit, at 29.8 and 30.2 s. Burning out hides the
// object and takes one life, from five to four.
TEST_F(KnockOnTheDoorTest, AFireLeftBurningCostsExactlyOneLifeAfterThirtySecondsAndIsGone) {
  ToFirstEvent(Threat::Fire);
  Seconds(29.8f);
  EXPECT_TRUE(fire->activeSelf());
  EXPECT_EQ(health->playerHealth(), 5);
  Seconds(0.4f);
  EXPECT_FALSE(fire->activeSelf());
  EXPECT_EQ(health->playerHealth(), 4);
  EXPECT_EQ(knocks(), 3) << "1 s, 11 s and 21 s";
  Seconds(1);
  EXPECT_FALSE(knock->knockStarted());
  // The count starts again from the end of the event.
  NextThreatIs(Threat::Fire);
  // The 31.2 s added are the 29.8, 0.4 and 1 s run since the event started. That event ended at 31
  // s, and the next follows 180 s later, hence 211.
  float next = SecondsUntil([&] { return knock->knockStarted(); }, 200) + 31.2f;
  EXPECT_NEAR(next, 211, 0.2f);
  EXPECT_EQ(health->playerHealth(), 4);
}

TEST_F(KnockOnTheDoorTest, ACreatureAtALockedDoorGoesAwayWithNoLossAndKnocksOnlyWhileWatched) {
  Lock();
  ToFirstEvent(Threat::Creature);
  EXPECT_FALSE(enemy->activeSelf()) << "not visible without night vision";
  // Without a viewer there is the knock at 1 s and a wait until 11 s, and then the event is over.
  // The creature itself stays at the door beyond that, which is why two flags are checked.
  Seconds(11.5f);
  EXPECT_EQ(knocks(), 1) << "unwatched, it knocks once";
  EXPECT_FALSE(knock->knockStarted()) << "the event ends 11 s in";
  EXPECT_TRUE(knock->enemyWaiting());
  // The view is opened after the knocking has ended, which shows that the waiting creature still
  // follows the night vision switch.
  OpenCameraView();
  ToggleNightVision();
  EXPECT_TRUE(enemy->activeSelf()) << "night vision shows it";
  ToggleNightVision();
  EXPECT_FALSE(enemy->activeSelf());
  // Brings the time to 41.5 s, well past the 35 s at which the creature leaves.
  Seconds(30);
  EXPECT_FALSE(knock->enemyWaiting()) << "gone 35 s after the event started";
  EXPECT_FALSE(door->isOpen());
  EXPECT_FALSE(health->isDying());
  EXPECT_EQ(health->playerHealth(), 5);
  ToggleNightVision();
  EXPECT_FALSE(enemy->activeSelf()) << "once gone, night vision no longer shows it";
}

TEST_F(KnockOnTheDoorTest, AWatchedCreatureKeepsKnockingAndOneAlreadyOnNightVisionShowsAtOnce) {
  Lock();
  OpenCameraView();
  // Night vision is on before the creature arrives, so no switch happens afterwards to reveal it;
  // the event has to take the current state into account as it starts.
  ToggleNightVision();
  ToFirstEvent(Threat::Creature);
  EXPECT_TRUE(enemy->activeSelf()) << "the player already watching night vision sees it arrive";
  // Covers the knocks at 1, 11 and 21 s, where an unwatched creature would have stopped after the
  // first.
  Seconds(25);
  EXPECT_EQ(knocks(), 3) << "knocks go on while it is shown";
  Get<engine::Button>("CameraView/Exit")->Click();
  EXPECT_FALSE(enemy->activeSelf()) << "leaving the view hides it";
}

TEST_F(KnockOnTheDoorTest, ACreatureAtAnUnlockedDoorOpensItAfterThirtySecondsAndKillsWithoutTakingALife) {
  ToFirstEvent(Threat::Creature);  // the door is shut but not locked
  Seconds(29.5f);
  EXPECT_FALSE(door->isOpen());
  EXPECT_FALSE(enemy->activeSelf());
  // Adds up to 30.1 s, just past the limit for a door left unlocked.
  Seconds(0.6f);
  EXPECT_TRUE(door->isOpen()) << "the door swings open";
  // The camera view was not opened in this test, so the creature is visible because it got in and
  // not because of night vision.
  EXPECT_TRUE(enemy->activeSelf()) << "and it is in";
  EXPECT_TRUE(health->isDying());
  float window = SecondsUntil([&] { return dieWindowUp(); }, 6);
  EXPECT_NEAR(window, 5, 0.1f) << "the player is far from it: the full 5 s";
  // Death by the creature goes its own way: the window comes up while the count of lives is still
  // five.
  EXPECT_EQ(health->playerHealth(), 5);
}

TEST_F(KnockOnTheDoorTest, OpeningTheDoorDuringTheKnockingLetsTheCreatureInAtOnce) {
  ToFirstEvent(Threat::Creature);
  // Only 5 s of the 30 have passed, so the opened door is what lets the creature in, not the end
  // of its wait.
  Seconds(5);
  EXPECT_EQ(knocks(), 1);
  door->OpenOrCloseDoor();  // the player opens it
  Frames(2);
  EXPECT_TRUE(enemy->activeSelf());
  EXPECT_TRUE(health->isDying());
}

TEST_F(KnockOnTheDoorTest, WhileTheDoorStandsOpenNoKnockSounds) {
  door->OpenOrCloseDoor();
  ASSERT_TRUE(door->isOpen());
  // A fire is chosen because a creature would come in through the open door at once. With the door
  // shut, 25 s would have brought three knocks.
  ToFirstEvent(Threat::Fire);
  Seconds(25);
  EXPECT_EQ(knocks(), 0);
}

TEST_F(KnockOnTheDoorTest, ADestroyedEventStopsListeningToNightVision) {
  Lock();
  ToFirstEvent(Threat::Creature);
  // Destroyed while the creature is waiting, the time when night vision matters to the event. A
  // subscription left behind would react to the switch below.
  SceneObject::Destroy(&knock->gameObject());
  Frames(1);
  OpenCameraView();
  ToggleNightVision();
  EXPECT_FALSE(enemy->activeSelf()) << "nothing listens any more";
}

TEST(KnockOnTheDoorModelTest, TheCreaturesModelKnocksWithEachKnockAndAttacksWhenItGetsIn) {
  std::string scene = SCENE;
  const std::string plain = R"({"id": "enemy", "name": "Creature", "active": false, "transform": {"position": [4, 0, -1.5]}})";
  // The text must match the entry in SCENE to the letter. If the entry is edited there and not
  // here, the test stops at this line instead of calling replace with an invalid position.
  ASSERT_NE(scene.find(plain), std::string::npos);
  scene.replace(scene.find(plain), plain.size(),
                R"({"template": "templates/threats/door_creature.json", "id": "enemy", "name": "Creature", "active": false,
                    "transform": {"position": [4, 0, -1.5]}})");
  KnockWorld w(scene);
  // The creature starts inactive, so the search has to include inactive objects.
  auto* model = w.enemy->GetComponentInChildren<SkinnedModelRenderer>(true);
  ASSERT_NE(model, nullptr);
  // With night vision already on, the creature is active from its arrival and its clips can be
  // followed through the whole wait.
  w.OpenCameraView();
  w.ToggleNightVision();
  w.ToFirstEvent(Threat::Creature);  // the door is shut but not locked
  ASSERT_TRUE(w.enemy->activeSelf()) << "seen on night vision";
  ASSERT_NE(model->loadedModel(), nullptr);
  EXPECT_EQ(model->currentClip(), "Idle");
  // The samples fall at 1.1, 3.1 and 12.1 s: just after the first knock, between two knocks, and
  // while the blow of the knock at 11 s is still playing.
  w.Seconds(1.1f);
  EXPECT_EQ(model->currentClip(), "Knock") << "a blow on the door with the first knock";
  w.Seconds(2);
  EXPECT_EQ(model->currentClip(), "Idle") << "and back to waiting";
  w.Seconds(9);
  EXPECT_EQ(model->currentClip(), "Knock") << "the second knock";
  // From 12.1 s the door has about 18 s left until it is opened at 30, within the limit of 25. One
  // more frame runs before the clip is read.
  w.SecondsUntil([&] { return w.door->isOpen(); }, 25);
  w.Frames(1);
  EXPECT_EQ(model->currentClip(), "Attack") << "in through the door";
  EXPECT_FALSE(w.log.Contains(LogLevel::Error, "models/")) << "the model loaded and played";
  EXPECT_FALSE(w.log.Contains(LogLevel::Warning, "no clip"));
}

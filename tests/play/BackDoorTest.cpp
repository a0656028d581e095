// The knock at the side door on the real main scene, played with scripted
// keyboard and mouse: the quiet minutes before the first event pass on a
// raised time scale (the player stands still meanwhile), then the event plays
// at normal speed. A fire is put out with the extinguisher or left to cost a
// life; a creature waits behind a locked door and goes, or comes in through an
// unlocked one and brings the die window.
#include <gtest/gtest.h>

#include "tests/play/PlayFixture.h"

#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"
#include "game/audio/core/SourceAudio.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/Extinguisher.h"
#include "game/devices/Fire.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/visitors/KnockOnTheDoor.h"
#include "game/visitors/PlayerHealthManager.h"

using namespace engine;

namespace {

enum class Threat { Fire, Creature };

struct BackDoorTest : PlayFixture {
  // Frames of the quiet wait run this many seconds each.
  static constexpr float FAST = 10;

  KnockOnTheDoor* knock() { return Get<KnockOnTheDoor>("KnockOnTheDoor"); }
  Door* door() { return Get<Door>("KioskDoor"); }
  DoorLock* lock() { return Get<DoorLock>("KioskDoorLockMount/KioskDoorLock"); }
  PlayerHealthManager* health() { return Get<PlayerHealthManager>("PlayerHealthManager"); }
  SceneObject* fire() { return Obj("Fire"); }
  SceneObject* creature() { return Obj("DoorCreature"); }
  bool dieWindowUp() { return Obj("ThreatsCanvas/DieWindow")->activeSelf(); }
  Vec3 leafCentre() { return door()->transform().TransformPoint({0, 1.1f, 0.5f}); }

  // The player swings the side door shut, and locks it if asked.
  void ShutTheDoor(bool andLock) {
    if (door()->isOpen()) {
      ASSERT_TRUE(Work(leafCentre(), true, 900, [&] { return !door()->isOpen(); })) << "the door is shut";
    }
    Seconds(0.5f);
    if (andLock) {
      ASSERT_TRUE(Work(lock()->transform().position(), true, 900, [&] { return !lock()->isOpen(); })) << "locked";
    }
  }

  // Stands still on a raised time scale until an event with `threat` starts,
  // letting any other event pass; then the time runs at its normal pace.
  void WaitForEvent(Threat threat) {
    for (int events = 0; events < 6; ++events) {
      Time::SetTimeScale(FAST);
      for (int i = 0; i < 60 * 60 && !knock()->knockStarted(); ++i) session->Step();
      Time::SetTimeScale(1);
      ASSERT_TRUE(knock()->knockStarted()) << "no knock event came";
      bool isFire = fire()->activeSelf();
      if (isFire == (threat == Threat::Fire)) return;
      // Not this one: it runs out by itself (a fire costs a life).
      Time::SetTimeScale(FAST);
      for (int i = 0; i < 60 * 60 && (knock()->knockStarted() || knock()->enemyWaiting()); ++i) session->Step();
    }
    FAIL() << "six events without the one wanted";
  }
  bool AnyEffectPlaying() {
    bool any = false;
    for (Transform* t : Obj("AudioManager")->transform().children())
      if (auto* s = t->gameObject().GetComponent<SourceAudio>(); s && t->gameObject().name != "Music")
        any = any || s->IsPlaying();
    return any;
  }
};

TEST_F(BackDoorTest, AFireIsPutOutWithTheExtinguisherAndCostsNoLife) {
  StartRun(21, true);
  ShutTheDoor(true);  // a creature behind a locked door does no harm
  WaitForEvent(Threat::Fire);
  int lives = health()->playerHealth();
  EXPECT_FLOAT_EQ(Get<Fire>("Fire")->size(), 2) << "it breaks out at full size";

  auto* ext = Get<Extinguisher>("Extinguisher");
  ASSERT_NE(ext, nullptr);
  ASSERT_TRUE(Use("Extinguisher", {0, 0.05f, 0}, [&] { return ext->inHand(); })) << "taken from the wall";
  EXPECT_FALSE(ext->isSpraying()) << "taking it does not spray";

  // Aim at the flames and spray: the fire shrinks and is out after about 2 s.
  Vec3 flames = fire()->transform().position() + Vec3{0, 0.5f, 0};
  int sprayFrames = 0;
  ASSERT_TRUE(Work(flames, true, 600, [&] {
    if (ext->isSpraying()) ++sprayFrames;
    // Another effect (a long one, the shutter's roll) plays when the button is let go.
    if (!fire()->activeSelf()) AudioManager::Instance()->PlayEffect("Shutter");
    return !fire()->activeSelf();
  })) << "the fire is out";
  EXPECT_NEAR(sprayFrames / 60.0f, 2, 0.25f);
  EXPECT_FALSE(ext->isSpraying()) << "letting go stops the spray";
  EXPECT_FALSE(AnyEffectPlaying()) << "and silences every effect sound";

  Seconds(25);
  EXPECT_FALSE(knock()->knockStarted()) << "the event is over";
  EXPECT_EQ(health()->playerHealth(), lives) << "no life lost";
  EXPECT_FALSE(fire()->activeSelf());

  // It can be put down again, once not spraying.
  session->SetInputScript([](Input& in) { in.KeyDown(Key::E); });
  session->Step();
  session->SetInputScript([](Input& in) { in.KeyUp(Key::E); });
  session->Step();
  session->SetInputScript(nullptr);
  EXPECT_FALSE(ext->inHand());
}

TEST_F(BackDoorTest, AFireLeftBurningCostsOneLifeAfterThirtySeconds) {
  StartRun(21, true);
  ShutTheDoor(true);
  WaitForEvent(Threat::Fire);
  int lives = health()->playerHealth();
  Seconds(29.5f);
  EXPECT_TRUE(fire()->activeSelf());
  EXPECT_EQ(health()->playerHealth(), lives);
  Seconds(1);
  EXPECT_FALSE(fire()->activeSelf()) << "the fire is gone";
  EXPECT_EQ(health()->playerHealth(), lives - 1) << "one life lost";
}

TEST_F(BackDoorTest, TheCreatureShowsOnNightVisionAndGoesAwayFromALockedDoor) {
  StartRun(22, true);
  ShutTheDoor(true);
  WaitForEvent(Threat::Creature);
  int lives = health()->playerHealth();
  EXPECT_FALSE(creature()->activeSelf()) << "not to be seen with the naked eye";

  // The monitor, the back camera, night vision: there it stands.
  auto* cameras = Get<SecureDisplayManager>("SecureDisplayManager");
  ASSERT_TRUE(Use("SecurityMonitorCorner/SecurityMonitor", {0, 0, 0}, [&] { return cameras->isOpen(); }));
  Get<Button>("CameraViewCanvas/SwitchButton")->Click();
  Get<Button>("CameraViewCanvas/NightVisionButton")->Click();
  session->Step();
  EXPECT_TRUE(creature()->activeSelf());
  Get<Button>("CameraViewCanvas/ExitButton")->Click();
  session->Step();
  EXPECT_FALSE(creature()->activeSelf());

  Seconds(36);
  EXPECT_FALSE(knock()->enemyWaiting()) << "it has gone";
  EXPECT_FALSE(door()->isOpen());
  EXPECT_FALSE(health()->isDying());
  EXPECT_FALSE(dieWindowUp());
  EXPECT_EQ(health()->playerHealth(), lives);
}

TEST_F(BackDoorTest, ThroughAnUnlockedDoorTheCreatureComesInAndTheDieWindowFollows) {
  StartRun(22, true);
  ShutTheDoor(false);
  WaitForEvent(Threat::Creature);
  int lives = health()->playerHealth();
  Seconds(29);
  EXPECT_FALSE(door()->isOpen());
  Seconds(1.5f);
  EXPECT_TRUE(door()->isOpen()) << "the door swings open";
  EXPECT_TRUE(creature()->activeSelf()) << "it is in";
  Seconds(5.5f);
  EXPECT_TRUE(dieWindowUp());
  EXPECT_EQ(Time::timeScale(), 0) << "the night stands still behind the window";
  EXPECT_EQ(health()->playerHealth(), lives) << "the die window comes without a life taken";
}

}  // namespace

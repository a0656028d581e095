// The kiosk door and its lock: the swing and its early state flip, the lock
// that blocks the door and only turns while the door is shut, the enable
// switch, and the pass-through for a player caught in the swinging door.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/player/FirstPersonCharacter.h"
#include "tests/game/kiosk/KioskFixture.h"
#include "tests/support/ScriptedInput.h"

namespace kiosk_test {
namespace {

const Vec3 DOOR_AT{0.5f, 1.2f, -2};
// Off to the side, so the look at it never passes through the door's volume.
const Vec3 LOCK_AT{2, 1.6f, 0.5f};

struct DoorTest : KioskFixture {
  DoorTest() {
    Add(R"([
      {"id": "door", "name": "Door", "transform": {"position": [0, 0.1, -2]},
       "components": [{"type": "BoxCollider", "center": [0.5, 1.1, 0], "size": [1, 2.2, 0.05]},
                      {"type": "BoxCollider", "isTrigger": true, "center": [0, 1.1, 0], "size": [3, 2.2, 3]},
                      {"type": "Door", "_timeForInteract": 0.5, "_audioKey": "Door",
                       "_openAngle": 90, "_closeAngle": 0, "isOpen": false, "_lock": "lock", "_needTP": true}]},
      {"id": "lock", "name": "Lock", "transform": {"position": [2, 1.6, 0.5]},
       "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                      {"type": "DoorLock", "_timeForInteract": 0.5, "_audioKey": "Lock",
                       "_openAngle": 0, "_closeAngle": 90, "_door": "door"}]}])");
    door()->SetRaycaster(ray());
    lock()->SetRaycaster(ray());
    Frame();
  }
  Door* door() const { return Get<Door>("Door"); }
  DoorLock* lock() const { return Get<DoorLock>("Lock"); }
  // A fresh look each time: the ray offers a thing again only after looking away.
  void UseAt(Vec3 p) {
    LookAt({0, 1.6f, 5});
    Frame();
    LookAt(p);
    Frame();
    HoldUntilUsed(0.5f);
  }
};

TEST_F(DoorTest, SwingFlipsTheStateAtOnceAndTurnsTheDoorInAQuarterSecond) {
  UseAt(DOOR_AT);
  EXPECT_TRUE(door()->isOpen());
  EXPECT_EQ(played("Door"), 1);
  // The hold ends a few frames after the use; the swing is done by then or soon.
  door()->OpenOrCloseDoor();
  EXPECT_FALSE(door()->isOpen()) << "reports the new state during the swing";
  EXPECT_TRUE(door()->rotateStarted());
  Seconds(0.1f);
  EXPECT_TRUE(door()->rotateStarted());
  Seconds(0.2f);
  EXPECT_FALSE(door()->rotateStarted());
  EXPECT_NEAR(Obj("Door")->transform().localEulerAngles().y, 0, 0.5f);
  door()->OpenOrCloseDoor();
  Seconds(0.3f);
  EXPECT_NEAR(Obj("Door")->transform().localEulerAngles().y, 90, 0.5f);
}

TEST_F(DoorTest, LockedDoorOffersNothingUntilTheLockIsTurnedBack) {
  UseAt(LOCK_AT);
  EXPECT_FALSE(lock()->isOpen());
  EXPECT_EQ(played("Lock"), 1);
  Seconds(0.3f);
  EXPECT_NEAR(Obj("Lock")->transform().localEulerAngles().z, 90, 0.5f);

  LookAt(DOOR_AT);
  Frame();
  EXPECT_FALSE(buttonShown(0)) << "no prompt on a locked door";
  HoldUntilUsed(0.5f);
  EXPECT_FALSE(door()->isOpen());

  UseAt(LOCK_AT);
  EXPECT_TRUE(lock()->isOpen());
  LookAt(DOOR_AT);
  Frame();
  EXPECT_TRUE(buttonShown(0)) << "usable again at the next look";
  HoldUntilUsed(0.5f);
  EXPECT_TRUE(door()->isOpen());
}

TEST_F(DoorTest, LockDoesNothingAtAllWhileTheDoorIsOpen) {
  UseAt(DOOR_AT);
  ASSERT_TRUE(door()->isOpen());
  LookAt(LOCK_AT);
  Frame();
  EXPECT_FALSE(buttonShown(0));
  HoldUntilUsed(0.5f);
  EXPECT_TRUE(lock()->isOpen());
  EXPECT_EQ(played("Lock"), 0);

  // The door opened by itself (the knock) while the lock was being turned.
  door()->OpenOrCloseDoor();
  Seconds(0.3f);
  LookAt({0, 1.6f, 5});
  Frame();
  LookAt(LOCK_AT);
  Frame();
  ASSERT_TRUE(buttonShown(0));
  Hold(true);
  door()->OpenOrCloseDoor();
  Seconds(0.6f);
  Hold(false);
  EXPECT_TRUE(lock()->isOpen());
  EXPECT_EQ(played("Lock"), 0);
}

TEST_F(DoorTest, DisabledDoorIgnoresTheLook) {
  LookAt({0, 1.6f, 5});
  Frame();
  door()->EnableOrDisable(false);
  LookAt(DOOR_AT);
  Frame();
  EXPECT_FALSE(buttonShown(0));
  HoldUntilUsed(0.5f);
  EXPECT_FALSE(door()->isOpen());
  door()->EnableOrDisable(true);
  UseAt(DOOR_AT);
  EXPECT_TRUE(door()->isOpen());
}

using NoInput = ScriptedInput;  // stands still: the test moves the body itself

TEST_F(DoorTest, PlayerCaughtInTheSwingIsLetThroughAndPutClearOfTheDoor) {
  NoInput input;
  SceneObject* body = scene->CreateObject("Player");
  body->transform().SetPosition({0.5f, 0.05f, 1.5f});
  auto* player = body->AddComponent<FirstPersonCharacter>();
  player->SetMovementInput(&input);
  Frames(3);
  Collider* solid = door()->solidCollider();
  ASSERT_NE(solid, nullptr);

  // Walking into the volume of a door at rest changes nothing.
  player->TeleportPosition({-1, 0.05f, -2.8f}, false, true);
  Frames(3);
  EXPECT_TRUE(solid->enabled());
  player->TeleportPosition({0.5f, 0.05f, 1.5f}, false, true);
  Frames(3);

  door()->OpenOrCloseDoor();
  player->TeleportPosition({-1, 0.05f, -2.8f}, false, true);
  Frames(3);
  EXPECT_FALSE(solid->enabled()) << "the leaf lets the caught player through";
  Seconds(0.5f);
  // Stepping out on the far side (behind the door along Z) puts the player 1 m further on.
  player->TeleportPosition({-1, 0.05f, -4.0f}, false, true);
  Frames(3);
  EXPECT_TRUE(solid->enabled());
  EXPECT_NEAR(body->transform().position().z, -5.0f, 0.05f);
}

}  // namespace
}  // namespace kiosk_test

// The fire and the extinguisher: a fire shown at full size that grows back and
// goes out at nothing; the extinguisher taken into its in-hand pose, a spray
// that starts only on a fresh press and shrinks a fire under the screen centre
// within 5 m, and the put-down that waits until the spray has stopped.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEmitter.h"
#include "game/devices/Extinguisher.h"
#include "game/devices/Fire.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "tests/game/kiosk/KioskFixture.h"
#include "tests/support/ScriptedInput.h"

namespace kiosk_test {
namespace {

// Lights a fire, takes an extinguisher in hand and sprays, checking the fire's size against time.
// The size is the scale of the flames object: the fire grows it back each second up to 2, the
// spray takes it down, and at 0 or less the fire object is switched off. The fixture stands a
// player with the camera on the floor first, then adds both devices from the scene text. Tests aim
// with the look, hold the button and let seconds pass, so the order of taking, lighting and
// pressing decides the result.
std::string FireAt(float z) {
  // Inactive at first, so that a test chooses when the fire starts. The box is 0.6 deep, which
  // puts its near face 0.3 in front of the given z.
  return R"({"id": "fire", "name": "Fire", "active": false, "transform": {"position": [0, 0, )" + std::to_string(z) +
         R"(]}, "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1, 2, 0.6]},
                          {"type": "Fire", "_maxScale": 2, "_fireEffect": "flames"}],
            "children": [{"id": "flames", "name": "Flames", "children": [{"name": "Particles",
              "components": [{"type": "ParticleEmitter", "rate": 30}]}]}]})";
}

// Kinematic until it is put down, so it hangs at its place without falling. The two abilities are
// the spray, shown on button 0, and the put-down, on button 1.
const char* EXTINGUISHER = R"({"id": "ext", "name": "Extinguisher", "transform": {"position": [1.5, 1.2, -1.5]},
  "components": [{"type": "BoxCollider", "size": [0.2, 0.5, 0.2]},
                 {"type": "Rigidbody", "mass": 4, "isKinematic": true},
                 {"type": "Extinguisher", "_takeToHandItem": true, "_abilityCount": "Two", "_timeForInteract": 0.5,
                  "_interactSprite": "icon_hand", "_firstAbilitySprite": "icon_extinguisher",
                  "_secondAbilitySprite": "icon_drop", "maxInteractDistance": 3,
                  "_inHandPosition": [0.3, -0.45, -0.5], "_inHandRotation": [0, 10, 0], "_effect": "spray"}],
  "children": [{"id": "spray", "name": "Spray",
                "components": [{"type": "ParticleEmitter", "playOnAwake": false, "direction": [0, 0, -1]}]}]})";

struct FireFixture : KioskFixture {
  ScriptedInput still;
  FirstPersonCharacter* player = nullptr;

  // The spray comes from the player character's camera: the corner's camera
  // goes onto a body standing on the floor.
  explicit FireFixture(float fireZ = -3) {
    SceneObject* body = scene->CreateObject("Player");
    body->transform().SetPosition({0, 0.05f, 0});
    player = body->AddComponent<FirstPersonCharacter>();
    player->SetMovementInput(&still);
    cam().SetParent(&body->transform(), true);
    LinkToPlayerInScene::GivePlayer(player);
    Add("[" + FireAt(fireZ) + "," + EXTINGUISHER + "]");
    Frame();
  }
  Fire* fire() const { return Get<Fire>("Fire"); }
  bool burning() const { return Obj("Fire")->activeSelf(); }
  Extinguisher* ext() const { return Get<Extinguisher>("Extinguisher"); }
  ParticleEmitter* spray() const { return Get<ParticleEmitter>("Spray"); }
  // The trigger box is centred 1 above the object's origin, so a look at the origin itself would
  // aim at the bottom edge of the fire.
  Vec3 fireCentre() const { return Obj("Fire")->transform().position() + Vec3{0, 1, 0}; }
  void Light() { Obj("Fire")->SetActive(true); }
  // Runs one frame per call, so a press and its release are seen in separate frames.
  void Key(Key k, bool down) {
    engine.input().BeginFrame();
    if (down)
      engine.input().KeyDown(k);
    else
      engine.input().KeyUp(k);
    engine.Frame(DT);
  }
  // Looks at the extinguisher and holds Q until it is in the hand; Q stays down.
  void TakeKeepingTheButtonDown() {
    LookAt(Obj("Extinguisher")->transform().position());
    Frame();
    Hold(true);
    // A little longer than the 0.5 s hold that the extinguisher asks for.
    Seconds(0.6f);
    // This assertion can only stand in a function returning void, and on failure it leaves this
    // helper, not the calling test.
    ASSERT_TRUE(ext()->inHand());
  }
  // Tests the condition before each frame, so one that already holds gives 0. Returns the time in
  // steps of DT, or -1 when the limit passes, a value no real wait can give and which fails a
  // check for a time near 2.
  template <class F>
  float SecondsUntil(float limit, F&& condition) {
    for (int i = 0; i <= static_cast<int>(limit / DT); ++i) {
      if (condition()) return i * DT;
      Frame();
    }
    return -1;
  }
  void Take() {
    TakeKeepingTheButtonDown();
    Hold(false);
  }
};

// A fire further than the spray reaches: its near face 7.2 m away.
struct FarFireFixture : FireFixture {
  FarFireFixture() : FireFixture(-7.5f) {}
};

TEST_F(FireFixture, AShownFireStartsFullGrowsBackAndGoesOutAtNothing) {
  Light();
  EXPECT_FLOAT_EQ(fire()->size(), 2) << "full size at once";
  Transform& flames = Obj("Fire/Flames")->transform();
  // Sets the flames' scale directly in place of a spray, which shows the regrowth alone: 0.5 plus
  // 1 per second is 1.5 after one second, and the next second is cut off at 2.
  flames.SetLocalScale({0.5f, 0.5f, 0.5f});
  Seconds(1);
  EXPECT_NEAR(fire()->size(), 1.5f, 0.02f) << "grows back by 1 per second";
  EXPECT_NEAR(flames.localScale().y, 1.5f, 0.02f) << "on every axis";
  Seconds(1);
  EXPECT_FLOAT_EQ(fire()->size(), 2) << "and no further than full size";
  // Somewhat below 0, so that the regrowth of a single short frame cannot lift it above 0 before
  // the check.
  flames.SetLocalScale({-0.05f, -0.05f, -0.05f});
  Frame();
  EXPECT_FALSE(burning()) << "at 0 or less the fire is out";
  Light();
  EXPECT_FLOAT_EQ(fire()->size(), 2) << "shown again, it starts full";
}

TEST_F(FireFixture, TakenItSitsInItsInHandPoseWithSprayAndPutDownButtons) {
  Take();
  EXPECT_EQ(ray()->inHandItem(), ext());
  Transform& t = Obj("Extinguisher")->transform();
  EXPECT_EQ(t.parent(), &cam());
  EXPECT_NEAR(Distance(t.localPosition(), Vec3{0.3f, -0.45f, -0.5f}), 0, 1e-4f);
  EXPECT_NEAR(t.localEulerAngles().y, 10, 0.01f);
  EXPECT_TRUE(buttonShown(0));
  EXPECT_EQ(buttonIcon(0), "icon_extinguisher");
  EXPECT_TRUE(buttonShown(1));
  EXPECT_EQ(buttonIcon(1), "icon_drop");
  EXPECT_EQ(played("Click"), 1);
  EXPECT_FALSE(ext()->isSpraying());
}

TEST_F(FireFixture, AButtonStillDownFromTakingItSpraysNothingUntilAFreshPress) {
  Light();
  TakeKeepingTheButtonDown();
  LookAt(fireCentre());
  // Longer than the 2 s in which a spray puts out a full fire, so a spray started by the held
  // button could not go unnoticed.
  Seconds(3);
  EXPECT_FALSE(ext()->isSpraying());
  EXPECT_FLOAT_EQ(fire()->size(), 2);
  EXPECT_EQ(played("Extinguisher"), 0);
  // Letting go and pressing again makes the fresh press; the spray has begun by the time the
  // second call returns.
  Hold(false);
  Hold(true);
  EXPECT_TRUE(ext()->isSpraying());
  EXPECT_TRUE(spray()->isPlaying());
  EXPECT_EQ(played("Extinguisher"), 1);
  EXPECT_LT(fire()->size(), 2);
}

TEST_F(FireFixture, TwoSecondsOfUnbrokenAimPutOutAFullFireAndALetGoFireGrowsBack) {
  Take();
  Light();
  LookAt(fireCentre());
  Hold(true);
  Seconds(1);
  // Regrowth goes on under the spray at 1 per second, so a net loss of 1 means that the spray
  // takes 2 per second.
  EXPECT_NEAR(fire()->size(), 1, 0.05f) << "a net 1 per second";
  Hold(false);
  EXPECT_FALSE(spray()->isPlaying()) << "letting go stops the spray";
  // One second brings the fire from 1 back to 2, so the next spray starts from a full fire and
  // needs 2 / 1 = 2 s.
  Seconds(1);
  EXPECT_NEAR(fire()->size(), 2, 0.05f);
  Hold(true);
  float out = SecondsUntil(4, [&] { return !burning(); });
  EXPECT_NEAR(out, 2, 0.1f);
  Hold(false);
}

TEST_F(FarFireFixture, AFireBeyondFiveMetresIsNotReducedHoweverLongTheSpray) {
  Take();
  Light();
  LookAt(fireCentre());
  Hold(true);
  // Twice the time that puts out a full fire within reach.
  Seconds(4);
  EXPECT_TRUE(ext()->isSpraying());
  EXPECT_FLOAT_EQ(fire()->size(), 2);
}

TEST_F(FireFixture, ItIsPutDownOnlyWhileNotSpraying) {
  Take();
  Hold(true);
  ASSERT_TRUE(ext()->isSpraying());
  // E is the button of the second ability; pressed here while the spray button is still held.
  Key(Key::E, true);
  Key(Key::E, false);
  EXPECT_TRUE(ext()->inHand()) << "the put-down button does nothing while spraying";
  Hold(false);
  Key(Key::E, true);
  Key(Key::E, false);
  EXPECT_FALSE(ext()->inHand());
  EXPECT_EQ(ray()->inHandItem(), nullptr);
  // The body is handed back to physics, without which it would stay in the air.
  EXPECT_FALSE(Get<Rigidbody>("Extinguisher")->isKinematic());
  EXPECT_FALSE(buttonShown(1));
  // Read after the put-down, so the drop measured below is the fall alone and not the move out of
  // the hand.
  float y = Obj("Extinguisher")->transform().position().y;
  Seconds(1);
  EXPECT_LT(Obj("Extinguisher")->transform().position().y, y - 0.3f) << "it falls";
}

}  // namespace
}  // namespace kiosk_test

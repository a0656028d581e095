// The exit gate's hint: shown while the player stands in the shut gate,
// never for an open gate, and not for other bodies.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/devices/Gate.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/ui/HideShow.h"
#include "tests/game/kiosk/KioskFixture.h"

namespace kiosk_test {
namespace {

// Sets up one shut gate at x = 10 whose trigger box spans x 9 to 11, y 0 to 2 and z -0.5 to 0.5,
// with the player starting well outside it.
struct GateTest : KioskFixture {
  FirstPersonCharacter* player = nullptr;
  GateTest() {
    Add(R"([
      {"id": "hint", "name": "Hint", "rectTransform": {},
       "components": [{"type": "CanvasGroup"}, {"type": "HideShow"}]},
      {"id": "gate", "name": "Gate", "transform": {"position": [10, 0, 0]},
       "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 1]},
                      {"type": "Gate", "_timeToEndGame": "hint"}]}])");
    SceneObject* body = scene->CreateObject("Player");
    body->transform().SetPosition({0, 0.05f, 5});
    player = body->AddComponent<FirstPersonCharacter>();
    Frames(3);
  }
  bool hintShown() const { return Get<HideShow>("Hint")->isShow(); }
  void PlayerTo(Vec3 p) {
    // The hint can only be judged after some frames have run, so each move steps the scene before
    // a test looks at it.
    player->TeleportPosition(p, false, true);
    Frames(3);
  }
};

TEST_F(GateTest, HintShowsInsideTheShutGateAndHidesOnLeaving) {
  PlayerTo({10, 0.05f, 0});
  EXPECT_TRUE(hintShown());
  // Same x, but z = 5 lies beyond the box's 0.5 edge.
  PlayerTo({10, 0.05f, 5});
  EXPECT_FALSE(hintShown());
}

TEST_F(GateTest, OpenGateShowsNothing) {
  // The player goes to the gate's own position, which the turn about y leaves in place, so only
  // the angle can keep the hint hidden.
  Obj("Gate")->transform().SetLocalEulerAngles({0, 70, 0});
  PlayerTo({10, 0.05f, 0});
  EXPECT_FALSE(hintShown());
}

TEST_F(GateTest, OtherBodiesAreIgnored) {
  SceneObject* ball = scene->CreateObject("Ball");
  // This is the middle of the trigger box, so the ball surely overlaps it.
  ball->transform().SetPosition({10, 1, 0});
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  Frames(3);
  EXPECT_FALSE(hintShown());
}

}  // namespace
}  // namespace kiosk_test

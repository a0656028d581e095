/*
 * Checks when the player's body may move, jump and count running time, using scripted input with
 * the real state machine and physics at 60 frames a second. A test sets the fixture's input, runs
 * frames and reads the body or the machine's current state. The run timer test is different: it
 * runs engine frames without updating the machine.
 */
#include "MovementFixture.h"
#include "game/player/FSMStateJump.h"
#include "game/player/FSMStateRun.h"

using namespace engine;
using movement_test::DT;
using movement_test::MovementFixture;

namespace {

using FirstPersonCharacterTest = MovementFixture;

TEST_F(FirstPersonCharacterTest, ForbidPlayHoldsTheBodyStillWhateverTheInput) {
  input.move = {0, 1};
  input.buttons = true;
  Frames(30);
  // Proves that this input does move the body, so the stillness below comes from ForbidPlay.
  ASSERT_GT(HorizontalSpeed(), 3.0f);
  body->ForbidPlay();
  EXPECT_FALSE(body->canPlay());
  // The comma runs one frame first, so the position is taken once the hold has taken effect.
  const Vec3 held = (Frames(1), body->position());
  input.jump = true;
  Frames(60);
  EXPECT_NEAR(Distance(body->position(), held), 0, 1e-4f);
  EXPECT_TRUE(body->IsGrounded());
  EXPECT_EQ(HorizontalSpeed(), 0.0f);
}

TEST_F(FirstPersonCharacterTest, AllowPlayAfterItsDelay) {
  body->ForbidPlay();
  body->AllowPlay(0.5f);
  // 27 frames are 0.45 s and the 5 after them make 0.53 s, on either side of the 0.5 s delay.
  Frames(27);
  EXPECT_FALSE(body->canPlay());
  body->SetMovementDirection({1, 0, 0});
  Frames(5);
  EXPECT_TRUE(body->canPlay());
  EXPECT_EQ(body->movementDirection(), Vec3());
}

TEST_F(FirstPersonCharacterTest, JumpShortlyAfterWalkingOffAnEdgeOnly) {
  struct Case {
    int framesAfterLeaving;
    bool jumps;
  };
  // The default grace is 0.15 s: 9 frames.
  for (const Case c : {Case{3, true}, Case{20, false}}) {
    SCOPED_TRACE(c.framesAfterLeaving);
    // Each case gets a new scene, and the fixture's members are pointed at it so that Frames and
    // fsm() act on the new player.
    scene = engine.CreateEmptyScene("ledge");
    SceneObject* ledge = scene->CreateObject("Ledge");
    ledge->transform().SetPosition({0, -0.5f, 0});
    ledge->AddComponent<BoxCollider>()->size = {4, 1, 4};  // edge at x = -2
    SceneObject* deep = scene->CreateObject("Deep");
    // The top of this floor lies at y = -30, so the body is still falling, not landed, when the
    // late jump is tried.
    deep->transform().SetPosition({0, -30.5f, 0});
    deep->AddComponent<BoxCollider>()->size = {60, 1, 60};
    player = scene->CreateObject("Player");
    player->transform().SetPosition({-1, 0.01f, 0});
    player->transform().SetRotation(Quat::Euler(0, 90, 0));
    body = player->AddComponent<FirstPersonCharacter>();
    example = player->AddComponent<FSMExample>();
    ASSERT_TRUE(example->Init(&input));
    // The case before left jump set.
    input = {};
    Frames(10);
    input.move = {0, 1};
    input.buttons = true;
    while (body->IsGrounded()) Frames(1);
    Frames(c.framesAfterLeaving);
    input.jump = true;
    Frames(2);
    EXPECT_EQ(fsm().IsIn<FSMStateJump>(), c.jumps);
    EXPECT_EQ(body->velocity().y > 0, c.jumps);
  }
}

// The run timer: movement over layer-9 ground or in the air counts; other
// ground or no input resets it.
TEST_F(FirstPersonCharacterTest, RunTimer) {
  struct Case {
    const char* what;
    int groundLayer;
    bool inAir;
    Vec2 move;
    bool counts;
  };
  const Case cases[] = {
      {"moving over the street", FirstPersonCharacter::RUN_LAYER, false, {0, 1}, true},
      {"moving over other ground", 0, false, {0, 1}, false},
      {"moving in the air", 0, true, {0, 1}, true},
      {"no input over the street", FirstPersonCharacter::RUN_LAYER, false, {}, false},
      {"a tiny input counts as none", FirstPersonCharacter::RUN_LAYER, false, {1e-6f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->Find("Floor")->layer = c.groundLayer;
    // From 40 up the body stays clear of the floor for the half second that is run.
    body->TeleportPosition({0, c.inAir ? 40.0f : 0.01f, 0}, false, true);
    input = {};
    body->Update();  // no input: the timer starts from 0
    ASSERT_EQ(body->timeToRun(), 0.0f);
    input.move = c.move;  // no buttons: the body stays put
    for (int i = 0; i < 30; ++i) engine.Frame(DT);
    if (c.counts)
      EXPECT_NEAR(body->timeToRun(), 30 * DT, 1e-4f);
    else
      EXPECT_EQ(body->timeToRun(), 0.0f);
  }
}

}  // namespace

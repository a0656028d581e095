/*
 * Tests the player's state machine at two levels. First the bare machine is switched between
 * counting probe states, then the full set of states drives a character body through scripted
 * input, frame by frame. Body and machine carry over from one table case to the next, so each case
 * ends by clearing the input and running frames until the player is at rest.
 */
#include "MovementFixture.h"
#include "engine/core/Log.h"
#include "game/player/FSMStateFastRun.h"
#include "game/player/FSMStateIdle.h"
#include "game/player/FSMStateJump.h"
#include "game/player/FSMStateRun.h"
#include "game/player/FSMStateSuperJump.h"

using namespace engine;
using movement_test::DT;
using movement_test::MovementFixture;
using movement_test::ScriptedInput;

namespace {

// Counts its own Enter and Exit calls.
struct ProbeState : FSMState {
  using FSMState::FSMState;
  int enters = 0, exits = 0, updates = 0;
  void Enter() override { ++enters; }
  void Exit() override { ++exits; }
  void Update() override { ++updates; }
};
// States are registered by type, so a second state needs a type of its own; another ProbeState
// would be refused as a duplicate.
struct OtherProbe : ProbeState {
  using ProbeState::ProbeState;
};

TEST(FSMTest, SwitchingRules) {
  FSM fsm;
  fsm.Update();  // no state yet: nothing happens
  EXPECT_EQ(fsm.stateCurrent(), nullptr);
  EXPECT_EQ(fsm.currentStateType(), std::type_index(typeid(void)));
  auto a = std::make_unique<ProbeState>(fsm);
  auto b = std::make_unique<OtherProbe>(fsm);
  // Taken before the moves below hand ownership to the machine. The pointers stay usable because
  // the machine keeps its states for as long as it lives.
  ProbeState* pa = a.get();
  OtherProbe* pb = b.get();
  fsm.AddState(std::move(a));
  fsm.AddState(std::move(b));
  EXPECT_THROW(fsm.AddState(std::make_unique<ProbeState>(fsm)), OperationError);
  fsm.SetState<FSMStateIdle>();  // not registered: nothing
  EXPECT_EQ(fsm.stateCurrent(), nullptr);
  fsm.SetState<ProbeState>();
  fsm.SetState<ProbeState>();  // never re-entered from itself
  EXPECT_EQ(pa->enters, 1);
  fsm.Update();
  EXPECT_EQ(pa->updates, 1);
  fsm.SetState<OtherProbe>();
  EXPECT_EQ(pa->exits, 1);
  EXPECT_EQ(pb->enters, 1);
  EXPECT_EQ(fsm.currentStateType(), std::type_index(typeid(OtherProbe)));
  fsm.SetState<FSMStateRun>();  // unknown: the current state stays
  EXPECT_EQ(fsm.stateCurrent(), pb);
  EXPECT_EQ(pb->exits, 0);
}

using FSMExampleTest = MovementFixture;

TEST_F(FSMExampleTest, BuildsEveryStateAndStartsInIdle) {
  EXPECT_TRUE(fsm().IsIn<FSMStateIdle>());
  EXPECT_NE(fsm().GetState<FSMStateRun>(), nullptr);
  EXPECT_NE(fsm().GetState<FSMStateFastRun>(), nullptr);
  EXPECT_NE(fsm().GetState<FSMStateJump>(), nullptr);
  EXPECT_NE(fsm().GetState<MyScripts::FSMStateSuperJump>(), nullptr);
  // The idle state listens to the source's attack event.
  EXPECT_EQ(input.DefaultAttackHandler.SubscriberCount(), 1u);
}

TEST_F(FSMExampleTest, NothingMovesUntilTheGameIsReady) {
  ASSERT_FALSE(FSMExample::GameIsReady());  // no bootstrap in this scene
  // The input asks for a walk, so staying idle shows that the machine is held back by readiness
  // and not by a lack of input.
  input.move = {0, 1};
  input.buttons = true;
  for (int i = 0; i < 30; ++i) engine.Frame(DT);  // the engine alone runs FSMExample::Update
  EXPECT_TRUE(fsm().IsIn<FSMStateIdle>());
  EXPECT_EQ(body->movementDirection(), Vec3());
  EXPECT_NEAR(body->position().x, 0, 1e-4f);
}

TEST_F(FSMExampleTest, InitNeedsABodyAndAnInputSource) {
  LogCapture log;
  SceneObject* bare = scene->CreateObject("NoBody");
  auto* lonely = bare->AddComponent<FSMExample>();
  // The input source is supplied, so only the body is missing. A failed Init leaves no machine
  // behind.
  EXPECT_FALSE(lonely->Init(&input));
  EXPECT_EQ(lonely->fsm(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no character body"));
  SceneObject* other = scene->CreateObject("NoInput");
  // The reverse case: this object has a body, and Init is called without a source.
  other->AddComponent<CharacterBody>();
  auto* orphan = other->AddComponent<FSMExample>();
  EXPECT_FALSE(orphan->Init());  // no PlatformControll registered in this scene
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no input source"));
}

using MovementOnTheFloorTest = MovementFixture;

TEST_F(MovementOnTheFloorTest, PartialStickWalksPartlyInRunAndFullyInFastRun) {
  struct Case {
    bool fast;
    float speed;
  };
  // The run scales with the stick: 0.6 of 4.0 is 2.4. Fast run doubles the direction to 1.2, yet
  // the speed stays at 4.0, so the part above 1 adds nothing.
  for (const Case c : {Case{false, 2.4f}, Case{true, 4.0f}}) {
    SCOPED_TRACE(c.fast ? "fast run" : "run");
    input = {};
    input.move = {0, 0.6f};
    input.buttons = !c.fast;  // a held fast-run button with the stick: no walking state in between
    input.fastRun = c.fast;
    Frames(60);
    EXPECT_EQ(fsm().IsIn<FSMStateFastRun>(), c.fast);
    EXPECT_EQ(fsm().IsIn<FSMStateRun>(), !c.fast);
    EXPECT_NEAR(HorizontalSpeed(), c.speed, 1e-3f);
    EXPECT_LT(body->velocity().x, 0);  // forward is -X for this body
    input = {};
    // The body has to stop and the machine has to return to idle, or the next case would start
    // from a walking state.
    Frames(30);
    ASSERT_TRUE(fsm().IsIn<FSMStateIdle>());
  }
}

TEST_F(MovementOnTheFloorTest, JumpLandsBackInTheRightState) {
  struct Case {
    const char* what;
    bool buttons, fastRun;
    const char* landed;
  };
  const Case cases[] = {
      {"no controls: idle", false, false, "idle"},
      {"steering: run", true, false, "run"},
      {"steering with fast run: fast run", true, true, "fast run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input = {};
    input.jump = true;
    // Gives the machine time to enter the jump and the body time to leave the floor, as both are
    // asserted next.
    Frames(2);
    ASSERT_TRUE(fsm().IsIn<FSMStateJump>());
    ASSERT_FALSE(body->IsGrounded());
    input.jump = false;
    input.buttons = c.buttons;
    input.fastRun = c.fastRun;
    // A small push is enough: with zero input on the ground the run state would fall back to idle,
    // and the landing could not be told from the first case.
    input.move = c.buttons ? Vec2(0, 0.1f) : Vec2();
    // Stops at the landing; the bound only keeps a body that never lands from hanging the test.
    for (int i = 0; i < 120 && !body->IsGrounded(); ++i) Frames(1);
    ASSERT_TRUE(body->IsGrounded());
    // The machine needs one more frame after the landing to leave the jump state.
    Frames(1);
    const char* now = fsm().IsIn<FSMStateIdle>()      ? "idle"
                      : fsm().IsIn<FSMStateRun>()     ? "run"
                      : fsm().IsIn<FSMStateFastRun>() ? "fast run"
                                                      : "other";
    EXPECT_STREQ(now, c.landed);
    input = {};
    Frames(30);
  }
}

TEST_F(MovementOnTheFloorTest, DoubleJumpReachesHigherThanOne) {
  // Returns the greatest height reached. Both runs start from the same spot, so their results can
  // be compared.
  auto peak = [&](bool twice) {
    body->TeleportPosition({0, 0.01f, 0}, false, true);
    input = {};
    Frames(5);
    input.jump = true;
    float top = 0;
    for (int i = 0; i < 150; ++i) {
      // A second jump needs a fresh press, so the button is let go at frame 10 and pressed again
      // at frame 20. In the single run it stays held throughout.
      if (twice && i == 10) input.jump = false;
      if (twice && i == 20) input.jump = true;
      Frames(1);
      top = std::max(top, body->position().y);
    }
    input = {};
    Frames(60);
    return top;
  };
  const float single = peak(false), twice = peak(true);
  // The height of a throw is v² / 2g: with 5 upwards and gravity 9.81 that is 25 / 19.62, about
  // 1.27.
  EXPECT_NEAR(single, 5.0f * 5.0f / (2 * 9.81f), 0.1f);
  EXPECT_GT(twice, single + 0.5f);
}

}  // namespace

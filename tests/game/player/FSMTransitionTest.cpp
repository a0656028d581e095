/*
 * Checks the rules of the movement states one machine update at a time. Each test puts the body on
 * the floor or high in the air, selects a state directly, sets the scripted input and calls the
 * machine's Update without running an engine frame. Position and ground contact therefore stay as
 * arranged, and what changes comes from the states. Results are read from the machine, from the
 * jump state's flags and from the values written into the body.
 */
#include <optional>

#include "MovementFixture.h"
#include "game/player/FSMStateFastRun.h"
#include "game/player/FSMStateIdle.h"
#include "game/player/FSMStateJump.h"
#include "game/player/FSMStateRun.h"
#include "game/player/FSMStateSuperJump.h"

using namespace engine;
using movement_test::MovementFixture;
using MyScripts::FSMStateSuperJump;

namespace {

enum class S { Idle, Run, FastRun, Jump, SuperJump };
const char* Name(S s) {
  // Indexed by the enum's number, so this list must keep the order of S.
  static const char* n[] = {"Idle", "Run", "FastRun", "Jump", "SuperJump"};
  return n[int(s)];
}

class FSMTransitionTest : public MovementFixture {
 protected:
  // SetState does not re-enter the current state. A case that begins in the state where the
  // previous one ended therefore continues in it, without another call of that state's Enter.
  void Enter(S s) {
    switch (s) {
      case S::Idle:
        fsm().SetState<FSMStateIdle>();
        break;
      case S::Run:
        fsm().SetState<FSMStateRun>();
        break;
      case S::FastRun:
        fsm().SetState<FSMStateFastRun>();
        break;
      case S::Jump:
        fsm().SetState<FSMStateJump>();
        break;
      case S::SuperJump:
        fsm().SetState<FSMStateSuperJump>();
        break;
    }
  }
  // Idle is the fallback, so a machine with no state at all would also be reported as Idle.
  S Current() {
    if (fsm().IsIn<FSMStateRun>()) return S::Run;
    if (fsm().IsIn<FSMStateFastRun>()) return S::FastRun;
    if (fsm().IsIn<FSMStateJump>()) return S::Jump;
    if (fsm().IsIn<FSMStateSuperJump>()) return S::SuperJump;
    return S::Idle;
  }
};

// One machine update from a given state, body state and input: the state it
// ends in and the movement direction written into the body. The body faces -X
// (forward input (0, y) means world (-y, 0, 0)).
TEST_F(FSMTransitionTest, TransitionTable) {
  struct Case {
    const char* what;
    S from;
    bool grounded;
    bool withinGrace;  // the body's falling time is below its post-ground grace
    Vec2 move;
    bool buttons, jump, fastRun, sprint;
    S to;
    std::optional<Vec3> direction;  // none: left as it was
  };
  const Vec2 fwd{0, 0.6f};
  // Forward input goes to world -X and sideways input to world -Z, so {3, 4} is written raw as
  // (-4, 0, -3) by idle. Run divides that by its length 5 and writes (-0.8, 0, -0.6). A shorter
  // input such as 0.6 keeps its length in run too, so normalising only ever shortens.
  const Vec3 w{-0.6f, 0, 0};
  // A state writes its direction before it hands over, and the new state is not updated in the
  // same call. That is why idle to fast run ends with w and not w * 2, while fast run to run still
  // ends with w * 2. Where two changes are possible the order counts: idle prefers run to jump,
  // and run prefers idle to jump.
  const Case cases[] = {
      // Idle
      {"idle to run", S::Idle, true, true, fwd, true, false, false, false, S::Run, w},
      {"idle: the raw input, not normalised",
       S::Idle,
       true,
       true,
       {3, 4},
       false,
       false,
       false,
       false,
       S::Idle,
       Vec3(0, 0, -3) + Vec3(-4, 0, 0)},
      {"idle to jump", S::Idle, true, true, {}, false, true, false, false, S::Jump, Vec3()},
      {"idle: jump past the grace does nothing", S::Idle, false, false, {}, false, true, false, false, S::Idle, Vec3()},
      {"idle: run wins over jump", S::Idle, true, true, fwd, true, true, false, false, S::Run, w},
      {"idle with sprint goes straight to fast run", S::Idle, true, true, fwd, true, false, false, true, S::FastRun, w},
      {"idle to fast run by the fast-run button", S::Idle, true, true, fwd, false, false, true, false, S::FastRun, w},
      {"idle: no walking off the ground", S::Idle, false, false, fwd, true, false, true, false, S::Idle, w},
      {"idle: input without buttons stays", S::Idle, true, true, fwd, false, false, false, false, S::Idle, w},
      // Run
      {"run to idle", S::Run, true, true, {}, false, false, false, false, S::Idle, Vec3()},
      {"run: zero input in the air stays", S::Run, false, false, {}, false, false, false, false, S::Run, Vec3()},
      {"run: the input is normalised",
       S::Run,
       true,
       true,
       {3, 4},
       true,
       false,
       false,
       false,
       S::Run,
       Vec3(-0.8f, 0, -0.6f)},
      {"run to jump", S::Run, true, true, fwd, true, true, false, false, S::Jump, w},
      {"run: idle wins over jump", S::Run, true, true, {}, false, true, false, false, S::Idle, Vec3()},
      {"run to jump within the grace in the air", S::Run, false, true, fwd, true, true, false, false, S::Jump, w},
      {"run: jump past the grace does nothing", S::Run, false, false, fwd, true, true, false, false, S::Run, w},
      {"run to fast run by the button", S::Run, true, true, fwd, true, false, true, false, S::FastRun, w},
      {"run to fast run by sprint", S::Run, true, true, fwd, true, false, false, true, S::FastRun, w},
      {"run: no fast run in the air", S::Run, false, false, fwd, true, false, true, false, S::Run, w},
      // FastRun
      {"fast run to idle", S::FastRun, true, true, {}, false, false, true, false, S::Idle, Vec3()},
      {"fast run to super jump", S::FastRun, true, true, fwd, true, true, true, false, S::SuperJump, w * 2},
      {"fast run: jump past the grace does nothing", S::FastRun, false, false, fwd, true, true, true, false, S::FastRun,
       w * 2},
      {"fast run to run", S::FastRun, true, true, fwd, true, false, false, false, S::Run, w * 2},
      {"fast run: both off in the air stays", S::FastRun, false, false, fwd, true, false, false, false, S::FastRun,
       w * 2},
      {"fast run: held by sprint", S::FastRun, true, true, fwd, true, false, false, true, S::FastRun, w * 2},
      // Jump and SuperJump
      {"jump lands to idle", S::Jump, true, true, {}, false, false, true, false, S::Idle, std::nullopt},
      {"jump lands to fast run", S::Jump, true, true, fwd, true, false, true, false, S::FastRun, w},
      {"jump lands to run", S::Jump, true, true, fwd, true, false, false, false, S::Run, w},
      {"jump: in the air stays", S::Jump, false, true, fwd, true, true, true, false, S::Jump, w},
      {"jump: sprint alone lands to run", S::Jump, true, true, fwd, true, false, false, true, S::Run, w},
      {"super jump lands to idle", S::SuperJump, true, true, {}, false, false, false, false, S::Idle, std::nullopt},
      {"super jump lands to fast run", S::SuperJump, true, true, fwd, true, false, true, false, S::FastRun, w},
      {"super jump lands to run", S::SuperJump, true, true, fwd, true, false, false, false, S::Run, w},
      {"super jump: in the air stays", S::SuperJump, false, false, fwd, true, false, false, false, S::SuperJump, w},
  };
  // No case produces this direction, so a state that wrote nothing can be told from one that wrote
  // zero.
  const Vec3 earlier{0, 0, 7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The body: on the floor or high above it, with or without grace left.
    body->TeleportPosition({0, c.grounded ? 0.01f : 20.0f, 0}, false, true);
    ASSERT_EQ(body->IsGrounded(), c.grounded);
    // A falling time is below 10 here, so the grace is still running; it can never be below 0, so
    // with that value the grace is over even at once.
    body->jumpMaxPostGroundedTime = c.withinGrace ? 10.0f : 0.0f;
    // Cleared before the state is entered, so that an Enter which reads the controls does not see
    // the previous case's input.
    input = {};
    Enter(c.from);
    ASSERT_EQ(Current(), c.from);
    // Set after Enter, so a direction written on entering cannot pass for the result of the
    // update.
    body->SetMovementDirection(earlier);
    input.move = c.move;
    input.buttons = c.buttons;
    input.jump = c.jump;
    input.fastRun = c.fastRun;
    input.sprint = c.sprint;
    fsm().Update();
    // Comparing names as strings makes a failure print the states in words instead of numbers.
    EXPECT_EQ(Name(Current()), std::string(Name(c.to)));
    const Vec3 want = c.direction.value_or(earlier);
    EXPECT_NEAR(body->movementDirection().x, want.x, 1e-4f);
    EXPECT_NEAR(body->movementDirection().y, want.y, 1e-4f);
    EXPECT_NEAR(body->movementDirection().z, want.z, 1e-4f);
  }
}

TEST_F(FSMTransitionTest, ReleasingTheControlsInTheAirStopsHorizontalMotion) {
  body->TeleportPosition({0, 20, 0}, false, true);
  fsm().SetState<FSMStateJump>();
  // Has a sideways part on both axes and a fall speed, so the check shows that x and z are cleared
  // while the fall of -2 goes on.
  body->SetVelocity({3, -2, 1});
  input.buttons = false;
  fsm().Update();
  EXPECT_EQ(body->velocity(), Vec3(0, -2, 0));
  // While steering, the velocity is the body's own business.
  body->SetVelocity({3, -2, 1});
  input.buttons = true;
  fsm().Update();
  EXPECT_EQ(body->velocity(), Vec3(3, -2, 1));
}

TEST_F(FSMTransitionTest, SecondJumpOnlyAfterTheButtonWasReleased) {
  body->TeleportPosition({0, 20, 0}, false, true);
  // Pressed before the state is entered, as in a real jump, so the state starts with a button that
  // has not been released yet.
  input.jump = true;
  fsm().SetState<FSMStateJump>();
  auto* jump = fsm().GetState<FSMStateJump>();
  EXPECT_TRUE(body->IsJumping());
  EXPECT_FALSE(jump->firstJumpButtonUnpressed);
  EXPECT_TRUE(jump->doubleJumpEnegry);
  // Held: no re-entry, no second request.
  fsm().Update();
  fsm().SetState<FSMStateJump>();
  EXPECT_TRUE(jump->doubleJumpEnegry);
  // Released: the request is withdrawn.
  input.jump = false;
  fsm().Update();
  EXPECT_TRUE(jump->firstJumpButtonUnpressed);
  EXPECT_FALSE(body->IsJumping());
  // Pressed again: the mid-air jump is asked for, once.
  input.jump = true;
  fsm().Update();
  EXPECT_FALSE(jump->doubleJumpEnegry);
  EXPECT_TRUE(body->IsJumping());
  // A further release and press: the one mid-air jump has been spent, so this press requests
  // nothing.
  input.jump = false;
  fsm().Update();
  input.jump = true;
  fsm().Update();
  EXPECT_FALSE(body->IsJumping());
}

TEST_F(FSMTransitionTest, NoSecondJumpWhenTheBodyCannotJump) {
  body->TeleportPosition({0, 20, 0}, false, true);
  fsm().SetState<FSMStateJump>();
  // Switched off only after the state was entered, so the refusal concerns the second jump alone.
  body->canEverJump = false;
  input.jump = false;
  // This update lets the state see the release. Without it the press below would be ignored for
  // being held, and the body's refusal would not be tested.
  fsm().Update();
  input.jump = true;
  fsm().Update();
  // A refused jump is not used up.
  EXPECT_TRUE(fsm().GetState<FSMStateJump>()->doubleJumpEnegry);
  EXPECT_FALSE(body->IsJumping());
}

TEST_F(FSMTransitionTest, SuperJumpPutsTheJumpImpulseBack) {
  body->TeleportPosition({0, 20, 0}, false, true);
  // The value in force on entering super jump, and the one expected back each time below.
  body->SetJumpImpulse(5);
  // Goes by way of fast run, the state from which the table above reaches super jump.
  fsm().SetState<FSMStateFastRun>();
  fsm().SetState<FSMStateSuperJump>();
  body->SetJumpImpulse(9);  // changed behind the state's back
  input.jump = true;
  fsm().Update();  // button not yet released: nothing restored
  EXPECT_EQ(body->jumpImpulse(), 9.0f);
  input.jump = false;
  fsm().Update();
  input.jump = true;
  fsm().Update();  // the mid-air jump: restored first
  EXPECT_EQ(body->jumpImpulse(), 5.0f);
  // Changed once more, so that the restore on leaving is seen apart from the one made by the
  // mid-air jump.
  body->SetJumpImpulse(9);
  fsm().SetState<FSMStateIdle>();  // leaving restores it too
  EXPECT_EQ(body->jumpImpulse(), 5.0f);
}

}  // namespace

// A screamer figure looked at: the sound at once, the head turn over 1.5 s, the
// lunge with the limbs twitching, and the figure put away at its starting place.
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/player/GamepadInput.h"
#include "game/visitors/Scream.h"
#include "game/visitors/ScreamAnimator.h"
#include "tests/game/visitors/ThreatsFixture.h"

using namespace threats_test;

namespace {
// Plays out one figure's fright on a fixed clock and checks each stage of it: rest, head turn,
// lunge, put away. The JSON figure starts inactive with its limb animator off, so a test first
// calls BringOut, then Play, then steps time. Positions and rotations are compared with the start
// and turned values of the test struct, which hold across outings of the same figure.
const char* FIGURE = R"({"objects": [
  {"id": "figure", "name": "Figure", "active": false, "transform": {"position": [6, 0, 5]},
   "components": [
     {"type": "Scream", "_animator": "figure", "_head": "head", "_headRotationAfterPlay": [0, 120, 0],
      "_addToPositionForMove": [-2, 0, -4], "_moveTime": 2},
     {"type": "ScreamAnimator", "enabled": false, "_limbs": ["arm"], "_amplitude": [30, 0, 30]}],
   "children": [
     {"id": "head", "name": "Head", "transform": {"position": [0, 1.8, 0]}},
     {"id": "arm", "name": "Arm", "transform": {"position": [0.3, 1.4, 0]}}]}
]})";

// Gives the angle in degrees. The dot product of two unit quaternions is the cosine of half the
// angle, so no turn against 120 degrees about Y gives 0.5, 60 degrees, doubled to 120. The
// absolute value is needed because q and -q are the same rotation, and the min keeps a rounded
// 1.0000001 from making acos return NaN.
float AngleBetween(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2 * std::acos(std::min(1.0f, d)) * 180 / 3.14159265f;
}

struct ScreamTest : ThreatsFixture {
  Scream* scream = nullptr;
  Transform* head = nullptr;
  Transform* arm = nullptr;
  ScreamAnimator* animator = nullptr;
  // These two repeat the position and _headRotationAfterPlay in FIGURE and must change together
  // with them.
  const Vec3 start{6, 0, 5};
  const Quat turned = Quat::Euler(0, 120, 0);

  ScreamTest() {
    Load(FIGURE);
    SceneObject* figure = Obj("Figure");
    scream = figure->GetComponent<Scream>();
    animator = figure->GetComponent<ScreamAnimator>();
    head = figure->transform().Find("Head");
    arm = figure->transform().Find("Arm");
  }
  // Brought out by the manager, then one frame for it to start.
  void BringOut() {
    scream->Enable();
    Frames(1);
  }
};
}  // namespace

TEST_F(ScreamTest, LookedAtItScreamsTurnsItsHeadLungesAndIsPutAwayWhereItStood) {
  BringOut();
  ASSERT_TRUE(scream->gameObject().activeSelf());
  EXPECT_FALSE(scream->isPlay());

  engine::Input& in = engine::Engine::Get().input();
  in.SetGamepadConnected(true);
  scream->Play();
  EXPECT_TRUE(scream->isPlay());
  // No audio facade in this scene, so the sound request shows up as its error, at once.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Scary\""));

  // Half of the 1.5 s turn. The head began 120 degrees from its target, so the wide bounds of 5
  // and 115 accept any easing yet reject a turn already finished or not begun.
  Seconds(0.75f);
  float halfway = AngleBetween(head->localRotation(), turned);
  EXPECT_GT(halfway, 5.0f) << "the head turns over 1.5 s, not at once";
  EXPECT_LT(halfway, 115.0f);
  EXPECT_FALSE(animator->enabled()) << "the limbs stay still until the lunge";
  EXPECT_EQ(in.gamepadRumbleCount(), 0) << "the pad keeps still while the head turns";
  EXPECT_NEAR(Distance(scream->transform().position(), start), 0, 1e-4f) << "no move before the head has turned";

  Seconds(0.8f);  // 1.55 s in: the lunge has begun
  EXPECT_LT(AngleBetween(head->localRotation(), turned), 1.0f);
  EXPECT_TRUE(animator->enabled());
  EXPECT_EQ(in.gamepadRumbleCount(), 1) << "the lunge shakes the pad";
  EXPECT_EQ(in.lastGamepadRumble().seconds, GamepadInput::LUNGE_SECONDS);
  Seconds(1.0f);  // halfway through the lunge
  const Vec3 p = scream->transform().position();
  EXPECT_GT(Distance(p, start), 0.5f);
  // The right side is the whole path, sqrt(4 + 16) = about 4.47. Being nearer the target than that
  // shows the lunge goes the right way, which distance from the start alone would not.
  EXPECT_LT(Distance(p, start + Vec3(-2, 0, -4)), Distance(start, start + Vec3(-2, 0, -4)));
  EXPECT_GT(AngleBetween(arm->localRotation(), Quat()), 0.5f) << "the arm twitches during the lunge";

  Seconds(1.1f);  // 3.65 s: 1.5 s turn + 2 s lunge are over
  EXPECT_FALSE(scream->gameObject().activeSelf());
  EXPECT_FALSE(scream->isPlay());
  EXPECT_FALSE(animator->enabled());
  EXPECT_NEAR(Distance(scream->transform().position(), start), 0, 1e-4f);
  EXPECT_LT(AngleBetween(arm->localRotation(), Quat()), 0.01f) << "the arm is back at rest when put away";
  EXPECT_LT(AngleBetween(head->localRotation(), turned), 1.0f) << "the head keeps its turn";
}

TEST_F(ScreamTest, LookingEveryFrameDoesNotRestartTheFright) {
  BringOut();
  // The look ray calls Play in every frame the player looks at the figure.
  float gone = SecondsUntil(
      [&] {
        // The check that finds the figure gone must not call Play on it again, hence the test for
        // active first.
        if (scream->gameObject().activeSelf()) scream->Play();
        return !scream->gameObject().activeSelf();
      },
      10);
  // 1.5 s turn plus 2 s lunge. If each Play began the fright anew, it would run into the 10 s
  // limit instead.
  EXPECT_NEAR(gone, 3.5f, 0.1f);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one sound request for one fright";
}

TEST_F(ScreamTest, ASecondOutingStartsFromTheSamePlaceWithoutAHeadTurn) {
  BringOut();
  scream->Play();
  Seconds(4);
  ASSERT_FALSE(scream->gameObject().activeSelf());

  BringOut();
  EXPECT_NEAR(Distance(scream->transform().position(), start), 0, 1e-4f);
  scream->Play();
  Seconds(0.5f);
  EXPECT_LT(AngleBetween(head->localRotation(), turned), 1.0f) << "already turned: no visible turn";
  // Makes 4 s since Play, enough for a whole 3.5 s fright even though the head has nowhere to
  // turn.
  Seconds(3.5f);
  EXPECT_FALSE(scream->gameObject().activeSelf());
  EXPECT_NEAR(Distance(scream->transform().position(), start), 0, 1e-4f)
      << "the lunge goes from where it stands, and it comes back there";
}

TEST_F(ScreamTest, AFigureNotLookedAtWaitsWhereItStands) {
  BringOut();
  // Far longer than a 3.5 s fright, so one that began unasked would have ended and left the figure
  // inactive.
  Seconds(30);
  EXPECT_TRUE(scream->gameObject().activeSelf());
  EXPECT_FALSE(scream->isPlay());
  EXPECT_NEAR(Distance(scream->transform().position(), start), 0, 1e-4f);
  EXPECT_LT(AngleBetween(head->localRotation(), Quat()), 0.01f);
}

/*
 * Advances a tween manager by hand and checks values, callbacks and handles at exact times. The
 * fixture's tweens read and write one shared float through a getter and a setter, so a new tween
 * starts from whatever the last one left there. Handles and ids are the two ways to reach a
 * running tween. The cases go from timing and loops over killing, pausing and failing callbacks to
 * the supported value types and zero duration.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TweenManager.h"

namespace engine {
namespace {

// A manager driven by hand, one float as the tweened property.
class TweenTest : public ::testing::Test {
 protected:
  // No ease is set here, so callers that expect proportional values have to ask for Linear.
  TweenHandle Float(float to, float duration) {
    return tweens.To<float>([this] { return value; }, [this](const float& v) { value = v; }, to, duration);
  }
  void Advance(float seconds) { tweens.Update(seconds, seconds); }
  TweenManager tweens;
  float value = 0;
};

struct TimeValue {
  float advanceBy;  // seconds since the previous row
  float value;
  bool active;
};

// Each row advances the manager first and compares afterwards. The running total only serves the
// messages.
void ExpectTimeline(TweenManager& tweens, float& value, TweenHandle h, const std::vector<TimeValue>& rows,
                    const char* what) {
  float now = 0;
  for (const auto& r : rows) {
    tweens.Update(r.advanceBy, r.advanceBy);
    now += r.advanceBy;
    EXPECT_NEAR(value, r.value, 1e-4f) << what << " at " << now << " s";
    EXPECT_EQ(h.IsActive(), r.active) << what << " at " << now << " s";
  }
}

TEST_F(TweenTest, ValueFollowsItsEaseAfterTheDelay) {
  // The delay is not part of the duration: after 1.5 s in all, 1 s of the 2 s has been played and
  // the value is 5. The end comes at 2.5 s.
  TweenHandle h = Float(10, 2).SetEase(EaseType::Linear).SetDelay(0.5f);
  ExpectTimeline(tweens, value, h,
                 {{0.25f, 0, true}, {0.25f, 0, true}, {1.0f, 5, true}, {0.5f, 7.5f, true}, {0.5f, 10, false}},
                 "linear with delay");
  // Reset because the next tween takes its start value from here. OutQuad is at 0.75 halfway, and
  // 0.75 * 4 gives the 3 expected below.
  value = 0;
  TweenHandle d = Float(4, 1);  // the default ease is OutQuad
  ExpectTimeline(tweens, value, d, {{0.5f, 3, true}, {0.5f, 4, false}}, "default ease");
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  TweenHandle h = Float(10, 1).SetEase(EaseType::Linear).SetDelay(1);
  Advance(0.5f);
  value = 6;  // changed while the tween still waits
  // This step crosses the end of the delay at 1 s, and the 0.5 s left over already counts towards
  // the tween.
  Advance(1.0f);
  EXPECT_NEAR(value, 8, 1e-4f);  // halfway from 6 to 10
  Advance(0.5f);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, FixedStepsOfASixtiethEndOnTheLastFrame) {
  bool done = false;
  Float(1, 1).OnComplete([&] { done = true; });
  // Sixty float steps of 1/60 need not add up to exactly 1, yet the tween has to end on the
  // sixtieth frame and not one later.
  for (int i = 0; i < 59; ++i) Advance(1.0f / 60);
  EXPECT_FALSE(done);
  Advance(1.0f / 60);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(value, 1);
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  std::vector<TimeValue> rows;
  // Step callbacks expected after the last row; the final cycle counts as well.
  int stepsAtEnd;
};

TEST_F(TweenTest, LoopsRestartOrYoyo) {
  // In the endless yoyo, 10.25 s means ten finished cycles and a quarter of a forward one, giving
  // 0.25. One second later the eleventh has ended too and the next runs backwards, giving 0.75.
  // The last case passes seven ends in a single update and still expects seven calls.
  const std::vector<LoopCase> cases = {
      {"restart x2", 2, LoopType::Restart, {{0.5f, 0.5f, true}, {0.75f, 0.25f, true}, {0.75f, 1, false}}, 2},
      {"yoyo x2", 2, LoopType::Yoyo, {{0.5f, 0.5f, true}, {0.75f, 0.75f, true}, {0.75f, 0, false}}, 2},
      {"yoyo x3", 3, LoopType::Yoyo, {{1.5f, 0.5f, true}, {1.5f, 1, false}}, 3},
      {"endless yoyo", -1, LoopType::Yoyo, {{10.25f, 0.25f, true}, {1.0f, 0.75f, true}}, 11},
      {"endless restart, one big step", -1, LoopType::Restart, {{7.5f, 0.5f, true}}, 7},
  };
  for (const auto& c : cases) {
    // The start value is read from the property, so without this a case would begin where the
    // previous one stopped.
    value = 0;
    int steps = 0;
    TweenHandle h = Float(1, 1).SetEase(EaseType::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
    ExpectTimeline(tweens, value, h, c.rows, c.name);
    EXPECT_EQ(steps, c.stepsAtEnd) << c.name;
    // The endless cases are still running here and would go on writing to the shared value during
    // the next case.
    h.Kill();
  }
}

TEST_F(TweenTest, KillWithoutCompleteRunsNoCallbackAndKillWithCompleteJumpsToTheEnd) {
  int completed = 0;
  TweenHandle a = Float(10, 2).SetEase(EaseType::Linear).OnComplete([&] { ++completed; });
  Advance(1);
  a.Kill();
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_FALSE(a.IsActive());
  Advance(5);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_EQ(completed, 0);

  // Starts from the 5 that the killed tween left behind.
  TweenHandle b = Float(20, 2).SetEase(EaseType::Linear).OnComplete([&] { ++completed; });
  Advance(1);
  b.Kill(true);
  EXPECT_FLOAT_EQ(value, 20);
  EXPECT_EQ(completed, 1);
  b.Kill(true);  // a second kill reaches nothing
  Advance(1);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillWithCompleteEndsTheCurrentCycleOfAnEndlessTween) {
  int completed = 0;
  TweenHandle h = Float(1, 1).SetEase(EaseType::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
  Advance(1.5f);  // in the second (backward) cycle
  h.Kill(true);
  EXPECT_FLOAT_EQ(value, 0);  // the backward cycle ends at the start value
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, KillFromItsOwnCallbacks) {
  int completed = 0;
  // Declared before it is assigned because the callback captures it by reference. The callback
  // runs only during an update, when the handle already refers to the tween.
  TweenHandle h;
  h = Float(10, 2).SetEase(EaseType::Linear).OnComplete([&] { ++completed; }).OnUpdate([&] {
    if (value >= 5) h.Kill(true);
  });
  // The value is 5 after this step, so the update callback kills the tween in the middle of its
  // own update. It must still jump to 10 and report completion once, not a second time when the
  // update goes on.
  Advance(1);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(h.IsActive());

  TweenHandle g;
  g = Float(0, 1).SetLoops(-1).OnStepComplete([&] { g.Kill(); });
  // Three cycles fit into this step, and the kill comes from the callback at the end of the first.
  Advance(3);
  EXPECT_FALSE(g.IsActive());
}

TEST_F(TweenTest, IdsPauseResumeAndKillTogether) {
  float a = 0, b = 0, c = 0;
  auto make = [&](float& v, const char* id) {
    return tweens.To<float>([&v] { return v; }, [&v](const float& x) { v = x; }, 1.0f, 1.0f)
        .SetEase(EaseType::Linear)
        .SetId(id);
  };
  TweenHandle ha = make(a, "Lesson"), hb = make(b, "Lesson"), hc = make(c, "Other");
  Advance(0.25f);
  // Pause, Play and Kill return how many tweens they reached.
  EXPECT_EQ(tweens.Pause("Lesson"), 2);
  EXPECT_EQ(tweens.PlayingCount("Lesson"), 0);
  Advance(0.25f);
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.25f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_EQ(tweens.Play("Lesson"), 2);
  Advance(0.25f);
  EXPECT_FLOAT_EQ(a, 0.5f);  // resumes where it was paused
  EXPECT_EQ(tweens.Kill("Lesson"), 2);
  EXPECT_FALSE(ha.IsActive());
  EXPECT_FALSE(hb.IsActive());
  EXPECT_TRUE(hc.IsActive());
  EXPECT_EQ(tweens.Kill("Lesson"), 0);
  EXPECT_EQ(tweens.Kill("Nobody"), 0);
  // Tweens without an id are out of reach of every id, the empty one included.
  float plain = 0;
  tweens.To<float>([&] { return plain; }, [&](const float& x) { plain = x; }, 1.0f, 1.0f);
  EXPECT_EQ(tweens.Pause(""), 0);
  EXPECT_EQ(tweens.Kill(""), 0);
  // The tween named "Other" and the one without an id are left.
  EXPECT_EQ(tweens.ActiveCount(), 2);
}

TEST_F(TweenTest, KillByIdWithCompleteCallsEachCallbackOnce) {
  int calls = 0;
  for (int i = 0; i < 3; ++i) Float(1, 1).SetId("Fade").OnComplete([&] { ++calls; });
  // No time has passed since the tweens were made, so completing must also work on one that has
  // never been updated.
  EXPECT_EQ(tweens.Kill("Fade", true), 3);
  EXPECT_EQ(calls, 3);
  EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenTest, AHandleIsSafeAfterItsTweenIsGone) {
  TweenHandle h = Float(1, 0.1f);
  Advance(1);
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(h.IsPlaying());
  h.Pause();
  h.Play();
  h.Kill(true);
  // Settings on a finished tween have to be ignored: nothing starts again and the new callback is
  // never called.
  h.SetLoops(-1).SetId("x").OnComplete([] { FAIL(); });
  EXPECT_EQ(tweens.ActiveCount(), 0);
  // A handle that never had a tween has to behave like one whose tween is gone.
  TweenHandle empty;
  EXPECT_FALSE(empty.IsActive());
  empty.Kill(true);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsFrozen) {
  float scaled = 0, unscaled = 0;
  tweens.To<float>([&] { return scaled; }, [&](const float& v) { scaled = v; }, 1.0f, 1.0f).SetEase(EaseType::Linear);
  tweens.To<float>([&] { return unscaled; }, [&](const float& v) { unscaled = v; }, 1.0f, 1.0f)
      .SetEase(EaseType::Linear)
      .SetUpdate(true);
  // The first argument is scaled time and the second unscaled. Thirty frames give the unscaled
  // tween 0.5 s and the other nothing.
  for (int i = 0; i < 30; ++i) tweens.Update(0, 1.0f / 60);  // time scale 0
  EXPECT_FLOAT_EQ(scaled, 0);
  EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
}

TEST_F(TweenTest, AFailingCallbackIsLoggedAndTheOthersGoOn) {
  LogCapture log;
  Log::SetQuiet(true);
  bool second = false;
  // Made first, so its exception comes while the other tween still has to be handled in the same
  // update.
  TweenHandle bad = Float(1, 0.5f).SetId("Bad").OnComplete([] { throw std::runtime_error("boom"); });
  Float(1, 0.5f).OnComplete([&] { second = true; });
  Advance(1);
  Log::SetQuiet(false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bad"));
  EXPECT_TRUE(second);
  EXPECT_FALSE(bad.IsActive());
}

TEST_F(TweenTest, AThrowingSetterEndsItsTweenOnly) {
  LogCapture log;
  Log::SetQuiet(true);
  // The setter throws the first time a value is applied. The tween is then dropped, because it
  // would otherwise fail again in every update.
  TweenHandle bad =
      tweens.To<float>([] { return 0.0f; }, [](const float&) { throw OperationError("no such key"); }, 1.0f, 1.0f)
          .SetId("Broken");
  TweenHandle good = Float(1, 1);
  Advance(0.5f);
  Log::SetQuiet(false);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_TRUE(good.IsActive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Broken' stopped: no such key"));
}

TEST_F(TweenTest, TweensMadeInACallbackStartOnTheNextAdvance) {
  float other = 0;
  Float(1, 0.5f).OnComplete([&] {
    tweens.To<float>([&] { return other; }, [&](const float& v) { other = v; }, 1.0f, 1.0f).SetEase(EaseType::Linear);
  });
  // The new tween is made during this update and must not be advanced by it, so it has exactly 0.5
  // s behind it after the next one.
  Advance(0.5f);
  EXPECT_FLOAT_EQ(other, 0);
  Advance(0.5f);
  EXPECT_FLOAT_EQ(other, 0.5f);
}

TEST_F(TweenTest, DelayedCallRunsOnce) {
  int calls = 0;
  TweenHandle h = tweens.DelayedCall(1, [&] { ++calls; });
  Advance(0.5f);
  EXPECT_EQ(calls, 0);
  Advance(0.5f);
  // Goes far beyond the delay to show that the call is not repeated.
  Advance(5);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, VectorsColoursAndRotations) {
  Vec3 pos{1, 2, 3};
  tweens.To<Vec3>([&] { return pos; }, [&](const Vec3& v) { pos = v; }, Vec3{3, 2, 1}, 1).SetEase(EaseType::Linear);
  Color col{1, 0, 0, 0};
  tweens.To<Color>([&] { return col; }, [&](const Color& c) { col = c; }, Color{0, 0, 1, 1}, 1)
      .SetEase(EaseType::Linear);
  // 270 degrees of yaw is reached the short way, through -45.
  Quat rot;
  // Yaw of 270 degrees is the same rotation as -90, so the halfway point is -45 and not 135.
  tweens.To<Quat>([&] { return rot; }, [&](const Quat& q) { rot = q; }, Quat::Euler(0, 270, 0), 1)
      .SetEase(EaseType::Linear);
  Vec2 two{0, 0};
  tweens.To<Vec2>([&] { return two; }, [&](const Vec2& v) { two = v; }, Vec2{4, -4}, 1)
      .SetEase(EaseType::Linear)
      .SetRelative();
  Advance(0.5f);
  EXPECT_NEAR(Distance(pos, {2, 2, 2}), 0, 1e-5f);
  EXPECT_NEAR(col.r, 0.5f, 1e-5f);
  EXPECT_NEAR(col.a, 0.5f, 1e-5f);
  EXPECT_LT(Angle(rot, Quat::Euler(0, -45, 0)), 0.05f);
  EXPECT_NEAR(two.x, 2, 1e-5f);
  Advance(0.5f);
  EXPECT_EQ(pos, (Vec3{3, 2, 1}));
  EXPECT_LT(Angle(rot, Quat::Euler(0, 270, 0)), 0.05f);
  EXPECT_EQ(two, (Vec2{4, -4}));
}

TEST_F(TweenTest, ZeroDurationAppliesTheEndAtOnce) {
  bool done = false;
  Float(7, 0).OnComplete([&] { done = true; });
  // A step of zero seconds is enough to finish. Progress cannot be taken as elapsed time over
  // duration here, since that would be zero divided by zero.
  Advance(0);
  EXPECT_FLOAT_EQ(value, 7);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace engine

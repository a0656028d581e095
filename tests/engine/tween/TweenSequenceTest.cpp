/*
 * Plays tween sequences on a manager advanced by hand and checks values and callbacks at chosen
 * times. Tweens are made on the manager first and then handed to a sequence, which places them on
 * its timeline and from then on drives them. The cases work through placement, looping in both
 * directions, control of the whole sequence by handle or id, and delays. All tweens here are
 * linear, so expected values are plain proportions of time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TweenManager.h"

namespace engine {
namespace {

class TweenSequenceTest : public ::testing::Test {
 protected:
  // The property is captured by reference and must outlive the tween. The getter lets each step
  // start from the value the step before it left.
  TweenHandle To(float& v, float to, float duration) {
    return tweens.To<float>([&v] { return v; }, [&v](const float& x) { v = x; }, to, duration)
        .SetEase(EaseType::Linear);
  }
  // Scaled and unscaled time move on together here.
  void Advance(float seconds) { tweens.Update(seconds, seconds); }
  TweenManager tweens;
  float value = 1;
};

// The ability buttons' attention pulse: five scale steps, 0.62 s in all.
TEST_F(TweenSequenceTest, StepsFollowEachOtherFromWhereThePreviousEnded) {
  auto seq = tweens.CreateSequence();
  seq.Append(To(value, 0, 0.12f))
      .Append(To(value, 1.2f, 0.12f))
      .Append(To(value, 0.8f, 0.12f))
      .Append(To(value, 1.1f, 0.13f))
      .Append(To(value, 1.0f, 0.13f));
  EXPECT_EQ(tweens.ActiveCount(), 1);  // the steps belong to the sequence
  struct Row {
    float at, value;
  };
  // Times are counted from the start and must ascend. At 0.18 s the second step is halfway from 0
  // to 1.2, giving 0.6; at 0.555 s the last one is halfway from 1.1 to 1.0, giving 1.05.
  const std::vector<Row> rows = {{0.06f, 0.5f}, {0.12f, 0},    {0.18f, 0.6f},  {0.24f, 1.2f},
                                 {0.36f, 0.8f}, {0.49f, 1.1f}, {0.555f, 1.05f}};
  float now = 0;
  for (const auto& r : rows) {
    Advance(r.at - now);
    now = r.at;
    EXPECT_NEAR(value, r.value, 1e-3f) << "at " << r.at;
    EXPECT_TRUE(seq.IsActive()) << "at " << r.at;
  }
  Advance(0.62f - now);
  EXPECT_NEAR(value, 1.0f, 1e-5f);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, JoinInsertIntervalAndCallbacksArePlacedOnTheTimeline) {
  float a = 0, b = 0, c = 0;
  std::vector<std::string> calls;
  auto seq = tweens.CreateSequence();
  // Append and AppendInterval move the end of the timeline, while Join starts together with the
  // step appended before it. Insert takes an absolute time, so the two inserted entries can come
  // last in the code and still play in the middle.
  seq.AppendCallback([&] { calls.push_back("start"); })
      .Append(To(a, 1, 1))   // 0 .. 1
      .Join(To(b, 1, 0.5f))  // 0 .. 0.5
      .AppendInterval(0.5f)  // 1 .. 1.5
      .AppendCallback([&] { calls.push_back("end:" + std::to_string(a)); })
      .Insert(0.25f, To(c, 1, 0.5f))  // 0.25 .. 0.75
      .InsertCallback(0.5f, [&] { calls.push_back("half"); });
  bool done = false;
  seq.OnComplete([&] { done = true; });
  Advance(0.25f);
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_FLOAT_EQ(c, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"start"});
  Advance(0.25f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_FLOAT_EQ(b, 1);
  EXPECT_EQ(calls.back(), "half");
  // Now at 1.25 s: every tween has ended, but the interval runs on to 1.5 s.
  Advance(0.75f);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(c, 1);
  EXPECT_EQ(calls.size(), 2u);  // the end call waits for the interval
  EXPECT_FALSE(done);
  Advance(0.25f);
  // The text was built when the callback ran, so it also shows that a had reached 1 by then.
  EXPECT_EQ(calls.back(), "end:" + std::to_string(1.0f));
  EXPECT_TRUE(done);
}

// A flashing image: alpha up to 1, back to 0.3, repeated without end.
TEST_F(TweenSequenceTest, EndlessRestartLoopsReplayFromTheFirstStep) {
  value = 0.3f;
  int ends = 0;
  auto seq = tweens.CreateSequence();
  // One loop lasts 2 s, with the callback at its very end. The value passes 0.65, midway between
  // 0.3 and 1, at 0.5 s going up and at 1.5 s going down.
  seq.Append(To(value, 1, 1)).Append(To(value, 0.3f, 1)).AppendCallback([&] { ++ends; });
  seq.SetLoops(-1).SetId("Flash");
  Advance(0.5f);
  EXPECT_NEAR(value, 0.65f, 1e-4f);
  Advance(1.0f);
  EXPECT_NEAR(value, 0.65f, 1e-4f);  // on the way down
  Advance(1.0f);                     // 2.5 s: second loop, on the way up again
  EXPECT_NEAR(value, 0.65f, 1e-4f);
  EXPECT_EQ(ends, 1);
  for (int i = 0; i < 6000; ++i) Advance(1.0f / 60);  // 100 s more
  EXPECT_TRUE(seq.IsActive());
  // The time is now 102.5 s, and loops ended at 2, 4 and so on up to 102 s, which makes 51.
  EXPECT_EQ(ends, 51);
  EXPECT_NEAR(value, 0.65f, 1e-2f);
  // From 102.5 to 107.5 s the ends at 104 and 106 s are passed.
  Advance(5.0f);  // one big step still passes each loop's callback
  EXPECT_EQ(ends, 53);
}

TEST_F(TweenSequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
  float a = 0, b = 0;
  int halfway = 0;
  auto seq = tweens.CreateSequence();
  seq.Append(To(a, 1, 1)).Append(To(b, 1, 1)).InsertCallback(1, [&] { ++halfway; });
  seq.SetLoops(2, LoopType::Yoyo);
  Advance(1.5f);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 0.5f);
  Advance(1.0f);  // 2.5 s: half a second back from the end
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 0.5f);
  // 3.5 s is 1.5 s back from the end, which is 0.5 s on the timeline: b is back at its start and a
  // is halfway.
  Advance(1.0f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 0);
  Advance(0.5f);
  EXPECT_FLOAT_EQ(a, 0);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(halfway, 1);  // passed backwards, not called again

  int passes = 0;
  auto endless = tweens.CreateSequence();
  endless.AppendInterval(1).AppendCallback([&] { ++passes; }).AppendInterval(1);
  endless.SetLoops(-1, LoopType::Yoyo);
  // The callback sits 1 s into each cycle, so the forward ones call it at 1, 5 and 9 s. The
  // backward passes at 3 and 7 s do not count.
  Advance(10);  // forward cycles: 0-2, 4-6, 8-10 s
  EXPECT_EQ(passes, 3);
}

TEST_F(TweenSequenceTest, PauseKillAndCompleteActOnTheWholeSequence) {
  float a = 0, b = 0;
  int childDone = 0, seqDone = 0;
  auto seq = tweens.CreateSequence();
  TweenHandle first = To(a, 1, 1).OnComplete([&] { ++childDone; });
  TweenHandle second = To(b, 1, 1).OnComplete([&] { ++childDone; });
  seq.Append(first).Append(second);
  seq.SetId("Lesson").SetLoops(-1).OnComplete([&] { ++seqDone; });
  Advance(0.5f);
  // The id belongs to the sequence, so the count is 1 and its two steps are not counted
  // separately.
  EXPECT_EQ(tweens.Pause("Lesson"), 1);
  Advance(1);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_EQ(tweens.Play("Lesson"), 1);
  Advance(1);
  EXPECT_FLOAT_EQ(b, 0.5f);
  // The loop is endless, so completing means reaching the end of the loop now playing. The first
  // step had already reported its end at 1 s; this adds the second one's.
  seq.Kill(true);  // ends the current loop
  EXPECT_FLOAT_EQ(b, 1);
  EXPECT_EQ(childDone, 2);
  EXPECT_EQ(seqDone, 1);
  EXPECT_FALSE(first.IsActive());

  float c = 0;
  auto other = tweens.CreateSequence();
  TweenHandle inner = To(c, 1, 1).OnComplete([&] { ++childDone; });
  other.Append(inner).SetId("Lesson");
  Advance(0.5f);
  // A kill without completing leaves c where it was and calls neither the step's callback nor the
  // sequence's, so childDone stays at 2.
  EXPECT_EQ(tweens.Kill("Lesson"), 1);
  EXPECT_FALSE(inner.IsActive());
  Advance(1);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_EQ(childDone, 2);
}

TEST_F(TweenSequenceTest, DelayBeforeTheSequenceAndInsideIt) {
  float a = 0;
  auto seq = tweens.CreateSequence();
  // The two delays add up: a starts to move at 1 + 0.5 = 1.5 s, is halfway at 2 s and ends at 2.5
  // s.
  seq.Append(To(a, 1, 1).SetDelay(0.5f));  // the child's delay is part of the timeline
  seq.SetDelay(1);
  Advance(1.25f);
  EXPECT_FLOAT_EQ(a, 0);
  Advance(0.75f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  Advance(0.5f);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FALSE(seq.IsActive());
}

}  // namespace
}  // namespace engine

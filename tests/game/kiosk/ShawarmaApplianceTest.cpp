#include "tests/game/kiosk/GrillFixture.h"

using namespace grilltest;

TEST_F(GrillFixture, ToggleShowsGlowAndTurnsSpitExactlyWhileOn) {
  Build();
  EXPECT_FALSE(glow->activeSelf())
      << "the start brings the glow in line with the grill being off";
  EXPECT_FALSE(spit->enabled());
  grill->SetEnabled();
  EXPECT_TRUE(grill->IsEnable);
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_TRUE(spit->enabled());
  // The spit really turns while on.
  Quat before = spit->transform().localRotation();
  Frames(30);
  EXPECT_GT(Angle(before, spit->transform().localRotation()), 0.1f);
  grill->SetEnabled();
  EXPECT_FALSE(grill->IsEnable);
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_FALSE(spit->enabled());
}

TEST_F(GrillFixture, OffGrillIgnoresTheLookAndTheUse) {
  Build(1);
  grill->OnLookEnter();
  EXPECT_FALSE(grill->isLooking()) << "no prompt while off";
  grill->OnInteract();
  EXPECT_EQ(meatStock->count(), 1);
}

namespace {
struct RefillCase {
  int startCount;    // the stock's scene count (its capacity, or 3 when 0)
  int usedBefore;    // items taken out before the grill is used (at most
                     // startCount)
  int expectedCount; // after one use of the grill (adds 5, capped at capacity)
};
class GrillRefill : public GrillFixture,
                    public ::testing::WithParamInterface<RefillCase> {};
} // namespace

TEST_P(GrillRefill, UseFillsTheMeatStockUpToItsCapacity) {
  const RefillCase &c = GetParam();
  Build(c.startCount);
  for (int i = 0; i < c.usedBefore; ++i)
    meatStock->AddCollectItem(-1);
  grill->SetEnabled();
  int uses = 0;
  grill->OnInteractEvent.Subscribe([&] { ++uses; });
  Use(grill);
  EXPECT_EQ(meatStock->count(), c.expectedCount);
  EXPECT_EQ(uses, 1)
      << "the base use (its sound and event) runs even when nothing fits";
}

INSTANTIATE_TEST_SUITE_P(
    Stocks, GrillRefill,
    ::testing::Values(RefillCase{0, 0, 3},   // empty stock: capacity 3
                      RefillCase{3, 3, 3},   // emptied stock of 3: back to 3
                      RefillCase{8, 6, 7},   // 2 + 5
                      RefillCase{8, 0, 8},   // already at capacity
                      RefillCase{10, 10, 5}) // empty, larger capacity
);

TEST_F(GrillFixture, LessonEndsOnTheFirstUseWhileOn) {
  Build();
  grill->ShowLesson();
  EXPECT_TRUE(grill->lessonIsPlay());
  EXPECT_TRUE(grillArrow->gameObject().activeSelf());
  EXPECT_GE(TweenManager::Get().ActiveCount(LessonHighlight::LESSON_TWEEN_ID),
            1);
  Use(grill); // off: not a use
  EXPECT_TRUE(grill->lessonIsPlay());
  grill->SetEnabled();
  Use(grill);
  EXPECT_FALSE(grill->lessonIsPlay());
  EXPECT_FALSE(grillArrow->gameObject().activeSelf());
  EXPECT_EQ(TweenManager::Get().ActiveCount(LessonHighlight::LESSON_TWEEN_ID),
            0);
}

/*
 * Checks the easing curves as plain functions from time to progress, without a tween. A table pins
 * single points of each curve, and loops over a shared list of curves then check the properties
 * they have in common: the end points, the clamping of time and the round trip through their
 * names. In and Out variants are also checked against each other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/TweenEase.h"

namespace engine {
namespace {

struct EaseCase {
  EaseType type;
  float t;
  float expected;
};

// Reference values worked out by hand from each curve's formula.
TEST(Ease, TableOfTimeAndValue) {
  // For example OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InOutCubic at 0.25 is 4 * 0.25^3 =
  // 0.0625. The Back and Elastic curves may leave the range 0 to 1, as 1.0876975 and -0.0876975
  // show.
  const std::vector<EaseCase> cases = {
      {EaseType::Linear, 0.25f, 0.25f},         {EaseType::Linear, 0.5f, 0.5f},
      {EaseType::InSine, 0.5f, 0.2928932f},     {EaseType::OutSine, 0.5f, 0.7071068f},
      {EaseType::InOutSine, 0.25f, 0.1464466f}, {EaseType::InOutSine, 0.5f, 0.5f},
      {EaseType::InQuad, 0.5f, 0.25f},          {EaseType::OutQuad, 0.5f, 0.75f},
      {EaseType::InOutQuad, 0.25f, 0.125f},     {EaseType::InOutQuad, 0.75f, 0.875f},
      {EaseType::InCubic, 0.5f, 0.125f},        {EaseType::OutCubic, 0.5f, 0.875f},
      {EaseType::InOutCubic, 0.25f, 0.0625f},   {EaseType::InOutCubic, 0.75f, 0.9375f},
      {EaseType::OutBack, 0.5f, 1.0876975f},    {EaseType::InBack, 0.5f, -0.0876975f},
      {EaseType::OutBounce, 0.2f, 0.3025f},     {EaseType::OutBounce, 0.5f, 0.765625f},
      {EaseType::OutElastic, 0.5f, 1.015625f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Ease(c.type, c.t), c.expected, 1e-5f) << EaseTypeName(c.type) << " at " << c.t;
}

// Kept by hand: a curve that is not listed here is skipped by the tests that loop over it.
const EaseType ALL[] = {EaseType::Linear,    EaseType::InSine,     EaseType::OutSine,   EaseType::InOutSine,
                        EaseType::InQuad,    EaseType::OutQuad,    EaseType::InOutQuad, EaseType::InCubic,
                        EaseType::OutCubic,  EaseType::InOutCubic, EaseType::OutBack,   EaseType::InBack,
                        EaseType::OutBounce, EaseType::OutElastic};

TEST(Ease, EveryCurveRunsFromZeroToOneAndClampsTime) {
  for (EaseType e : ALL) {
    EXPECT_NEAR(Ease(e, 0), 0, 1e-6f) << EaseTypeName(e);
    EXPECT_NEAR(Ease(e, 1), 1, 1e-6f) << EaseTypeName(e);
    EXPECT_NEAR(Ease(e, -0.5f), 0, 1e-6f) << EaseTypeName(e);
    EXPECT_NEAR(Ease(e, 1.5f), 1, 1e-6f) << EaseTypeName(e);
  }
}

TEST(Ease, InCurvesMirrorTheirOutCurves) {
  const std::pair<EaseType, EaseType> pairs[] = {{EaseType::InSine, EaseType::OutSine},
                                                 {EaseType::InQuad, EaseType::OutQuad},
                                                 {EaseType::InCubic, EaseType::OutCubic},
                                                 {EaseType::InBack, EaseType::OutBack}};
  // The step of 0.125 is exact in binary, so t reaches 1 itself and nine points are tested. InBack
  // at 0.5, for example, is 1 - 1.0876975 = -0.0876975.
  for (auto [in, out] : pairs)
    for (float t = 0; t <= 1.0f; t += 0.125f)
      EXPECT_NEAR(Ease(in, t), 1 - Ease(out, 1 - t), 1e-5f) << EaseTypeName(in) << " at " << t;
}

TEST(Ease, NamesRoundTrip) {
  for (EaseType e : ALL) {
    // Linear is also the first curve tested, so for that one only the returned true shows that the
    // name was recognised.
    EaseType back = EaseType::Linear;
    ASSERT_TRUE(ParseEaseType(EaseTypeName(e), back)) << EaseTypeName(e);
    EXPECT_EQ(back, e);
  }
  // Starts at a value other than Linear, so a parser that fell back to Linear on an unknown name
  // would be noticed.
  EaseType untouched = EaseType::InBack;
  EXPECT_FALSE(ParseEaseType("OutQuart", untouched));
  EXPECT_EQ(untouched, EaseType::InBack);
}

}  // namespace
}  // namespace engine

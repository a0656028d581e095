/*
 * Records the offsets that shakes and punches produce frame by frame and checks their limits,
 * fading, repeatability and return to rest. RunShake plays one shake to its end on a manager of
 * its own and returns every offset with the final value. The random generator is shared by all
 * shakes, so the shake tests seed it before a run to get the same offsets each time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/TweenManager.h"

namespace engine {
namespace {

struct ShakeCase {
  const char* name;
  float duration;
  ShakeSettings settings;
};

// Runs a shake of a point at `origin` frame by frame and records every offset.
std::vector<Vec3> RunShake(float duration, const ShakeSettings& s, Vec3 origin, Vec3& finalValue) {
  TweenManager tweens;
  // The first callback stores the value at the start of the shake, and each offset is added to
  // that stored value. Adding to the current value would let the offsets pile up.
  Vec3 value = origin, start;
  std::vector<Vec3> offsets;
  TweenHandle h = tweens.Shake(
      duration, s, [&] { start = value; }, [&](Vec3 off) { value = start + off; });
  // The limit is 10 s of frames, five times the longest shake used here. A shake that does not end
  // therefore fails the check below instead of hanging the test.
  for (int frame = 0; frame < 600 && h.IsActive(); ++frame) {
    tweens.Update(1.0f / 60, 1.0f / 60);
    offsets.push_back(value - origin);
  }
  EXPECT_FALSE(h.IsActive());
  finalValue = value;
  return offsets;
}

TEST(TweenShake, StaysWithinStrengthAndEndsAtTheOrigin) {
  const std::vector<ShakeCase> cases = {
      {"interface shake", 0.5f, {{20, 20, 0}, 20, 90, false, true}},
      {"wide random, no fade", 1.0f, {{1, 2, 3}, 10, 180, false, false}},
      {"no randomness", 0.3f, {{5, 5, 5}, 30, 0, false, true}},
      {"snapped", 2.0f, {{3, 3, 0}, 8, 90, true, true}},
      {"few vibrations", 0.1f, {{4, 4, 4}, 1, 45, false, true}},
  };
  Random::Seed(7);
  for (const auto& c : cases) {
    const Vec3 origin{100.25f, -40.5f, 3};
    Vec3 last;
    auto offsets = RunShake(c.duration, c.settings, origin, last);
    ASSERT_FALSE(offsets.empty()) << c.name;
    bool moved = false;
    for (const Vec3& o : offsets) {
      EXPECT_LE(std::fabs(o.x), c.settings.strength.x + 1e-3f) << c.name;
      EXPECT_LE(std::fabs(o.y), c.settings.strength.y + 1e-3f) << c.name;
      EXPECT_LE(std::fabs(o.z), c.settings.strength.z + 1e-3f) << c.name;
      // At least one frame must be more than half a unit away; otherwise a shake that did nothing
      // would pass all the limits.
      moved = moved || o.SqrLength() > 0.25f;
      // The origin's 100.25 and -40.5 are exact in binary, so whole offsets are still whole after
      // being added and subtracted.
      if (c.settings.snapping) {
        EXPECT_EQ(o.x, std::round(o.x)) << c.name;
        EXPECT_EQ(o.y, std::round(o.y)) << c.name;
      }
    }
    EXPECT_TRUE(moved) << c.name;
    // Compared without a tolerance: an offset left over at the end would displace the point for
    // good.
    EXPECT_EQ(last, origin) << c.name;
  }
}

TEST(TweenShake, FadeOutShrinksTowardsTheEnd) {
  Random::Seed(11);
  Vec3 last;
  auto offsets = RunShake(2.0f, {{10, 10, 10}, 20, 90, false, true}, {}, last);
  float early = 0, late = 0;
  const size_t n = offsets.size();
  // Compares the strongest offset of the first quarter with that of the last, about 30 frames each
  // for 2 s. Single frames would not do, since a shake can pass near zero at any moment.
  for (size_t i = 0; i < n / 4; ++i) early = std::max(early, offsets[i].Length());
  for (size_t i = n - n / 4; i < n; ++i) late = std::max(late, offsets[i].Length());
  EXPECT_GT(early, 5.0f);
  EXPECT_LT(late, early * 0.4f);
}

TEST(TweenShake, TheSameSeedShakesTheSameWay) {
  Vec3 a, b;
  Random::Seed(42);
  auto first = RunShake(0.5f, {{20, 20, 0}, 20, 90, false, true}, {}, a);
  Random::Seed(42);
  auto second = RunShake(0.5f, {{20, 20, 0}, 20, 90, false, true}, {}, b);
  EXPECT_EQ(first, second);
  // A different seed must change the result; without this, a shake that ignored the generator
  // would pass.
  Random::Seed(43);
  auto third = RunShake(0.5f, {{20, 20, 0}, 20, 90, false, true}, {}, b);
  EXPECT_NE(first, third);
}

TEST(TweenShake, PunchGoesAlongTheVectorAndBack) {
  TweenManager tweens;
  Vec3 value{1, 1, 1}, start;
  TweenHandle h = tweens.Punch(
      1.0f, {0.5f, 0.5f, 0.5f}, 10, 1, [&] { start = value; }, [&](Vec3 off) { value = start + off; });
  // Both start at the rest value of 1. The punch adds up to 0.5, hence a peak near 1.5, and a low
  // below 0.7 shows that it swings past rest to the other side.
  float highest = 1, lowest = 1;
  while (h.IsActive()) {
    tweens.Update(1.0f / 60, 1.0f / 60);
    highest = std::max(highest, value.x);
    lowest = std::min(lowest, value.x);
    EXPECT_FLOAT_EQ(value.x, value.y);  // only along the punch
  }
  EXPECT_NEAR(highest, 1.5f, 0.02f);
  EXPECT_LT(lowest, 0.7f);
  EXPECT_EQ(value, (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace engine

/*
 * Checks the street lamps' random flicker: a draw at the start and one per period decide whether a
 * burst follows. One test picks seeds by their first draw to force or prevent a burst at once; the
 * other records half an hour of frames and checks the timing and shape of each burst found.
 */
#include "tests/game/devices/LightsFixture.h"

using namespace lightstest;

namespace {

struct StreetFixture : LightsFixture {
  Light *west = nullptr;
  Light *westGlow = nullptr;
  MeshRenderer *westBulb = nullptr;
  StreetLightsControll *street = nullptr;

  void BuildStreet() {
    west = NewLight("lampWest/Light");
    westGlow = NewLight("lampWest/Glow");
    westBulb = NewGlowMesh("lampWest/Bulb");
    street = scene->CreateObject("StreetLights")
                 ->AddComponent<StreetLightsControll>();
    street->SetLights({west, westGlow});
    street->lightMeshes().push_back(westBulb);
  }
};

// The first seed from 1 up whose first 0..99 draw is below (or not below) 30.
uint64_t SeedWhoseFirstDraw(bool below30) {
  // The search leaves the generator past its first draw, so a caller must seed again with the
  // result.
  for (uint64_t seed = 1;; ++seed) {
    Random::Seed(seed);
    if ((Random::Range(0, 100) < StreetLightsControll::FLICKER_CHANCE) ==
        below30)
      return seed;
  }
}

} // namespace

TEST_F(StreetFixture, FirstDrawIsMadeAtOnceAndCanFlickerAtTheStart) {
  Random::Seed(SeedWhoseFirstDraw(true));
  BuildStreet();
  Frames();
  EXPECT_FALSE(west->enabled()) << "a flicker in the very first frame";
  EXPECT_FALSE(westGlow->enabled());
  EXPECT_EQ(westBulb->material.emission, (Color{0, 0, 0, 1}))
      << "the bulb goes dark with the lamp";
  // Has to outlast a whole burst of up to 4 off and on pairs.
  Seconds(4.5f);
  EXPECT_TRUE(west->enabled());
  EXPECT_TRUE(westBulb->material.unlit);
  EXPECT_EQ(westBulb->material.emission, (Color{1.3f, 1.45f, 1.5f, 1}));

  Random::Seed(SeedWhoseFirstDraw(false));
  BuildStreet(); // a second controller, on its own lamps
  // Stops just short of the new controller's second draw, a minute after its first.
  Seconds(59);
  EXPECT_TRUE(west->enabled()) << "no flicker before the next draw";
}

TEST_F(StreetFixture, FlickersComeInBurstsOnTheMinuteAndAlwaysEndOn) {
  Random::Seed(2024);
  BuildStreet();
  std::vector<Change> changes = Record(west, 30 * 60.0f);
  ASSERT_FALSE(changes.empty()) << "in half an hour some flicker happens";
  // Group the changes into bursts: each starts within a frame of a whole
  // minute.
  size_t i = 0;
  int bursts = 0;
  while (i < changes.size()) {
    double start = changes[i].time;
    // Rounds to the nearest draw time: a burst seen at 120.02 s belongs to the draw at 120 s.
    double minute = std::round(start / StreetLightsControll::DRAW_PERIOD) *
                    StreetLightsControll::DRAW_PERIOD;
    EXPECT_NEAR(start, minute, 2 * DT) << "burst at " << start;
    size_t j = i;
    // Steps within a burst are shorter than a second, so a longer gap starts a new burst.
    while (j + 1 < changes.size() &&
           changes[j + 1].time - changes[j].time < 1.0)
      ++j;
    size_t n = j - i + 1;
    EXPECT_EQ(n % 2, 0u) << "every off is followed by an on, burst at "
                         << start;
    EXPECT_GE(n / 2, 2u);
    EXPECT_LE(n / 2, 4u);
    for (size_t k = i; k <= j; ++k) {
      // The lamps are lit beforehand, so a burst opens with an off: even offsets are off, odd ones
      // on.
      EXPECT_EQ(changes[k].on, (k - i) % 2 == 1);
      if (k > i) {
        double step = changes[k].time - changes[k - 1].time;
        EXPECT_GE(step, StreetLightsControll::FLICKER_MIN - 1e-4);
        EXPECT_LE(step, StreetLightsControll::FLICKER_MAX + DT + 1e-4);
      }
    }
    ++bursts;
    i = j + 1;
  }
  // Draws fall at minutes 0 to 30, which makes 31, each starting at most one burst.
  EXPECT_LE(bursts, 31);
  EXPECT_TRUE(west->enabled()) << "the lamps end on";
  EXPECT_TRUE(street->lightsOn());
}

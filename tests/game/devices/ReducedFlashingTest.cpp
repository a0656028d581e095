// Reduced flashing on the lights that flicker in bursts: counted over a
// fixed-step run as a viewer would see it (the light's brightness each frame),
// a burst blinks several times with the setting off, and with it on becomes one
// steady dim (one change down, one at the end), never more than three flashes
// in any second. The rules behind the picture stay: the kiosk ends dark with
// its grill off, the street lamps end on.
#include "tests/game/devices/LightsFixture.h"

#include <functional>

#include "game/devices/SoftFlicker.h"
#include "game/shell/ComfortSettings.h"

using namespace lightstest;

namespace {

// What the viewer sees of a light in a frame.
float Brightness(const Light* l) { return l->enabled() ? l->intensity : 0.0f; }

struct Seen {
  std::vector<double> changes;  // times at which the brightness changed
  int MostFlashesInOneSecond() const {
    // A flash is a pair of opposite changes.
    size_t most = 0;
    for (size_t i = 0; i < changes.size(); ++i) {
      size_t j = i;
      while (j < changes.size() && changes[j] - changes[i] < 1.0) ++j;
      most = std::max(most, j - i);
    }
    return static_cast<int>(most / 2);
  }
};

// From the state before `start` (what sets the burst off) through `seconds` of frames.
Seen Watch(LightsFixture& f, const Light* light, const std::function<void()>& start, float seconds) {
  Seen seen;
  float last = Brightness(light);
  start();
  if (std::fabs(Brightness(light) - last) > 0.05f) seen.changes.push_back(f.Now());
  last = Brightness(light);
  for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
    f.Frames();
    float now = Brightness(light);
    if (std::fabs(now - last) > 0.05f) seen.changes.push_back(f.Now());
    last = now;
  }
  return seen;
}

struct Case {
  const char* name;
  bool kiosk;
  bool reduced;
};

// CTest names stay the same from build to build.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct ReducedFlashingTest : LightsFixture, ::testing::WithParamInterface<Case> {};

TEST_P(ReducedFlashingTest, ABurstBlinksOnlyWhileFlashingIsAllowed) {
  const Case c = GetParam();
  ComfortSettings::Get().SetReduceFlashing(c.reduced);
  Light* watched = nullptr;
  std::function<void()> start = [] {};
  if (c.kiosk) {
    BuildKiosk(100);
    Seconds(KioskLightsControll::FAILURE_ARM_DELAY + 1);
    lights->EnableLights();
    grill->SetEnabled();
    Frames();
    start = [&] { spawner->VisitorLeft(); };
    watched = kioskLight;
  } else {
    // The first seed whose first draw starts a flicker at once.
    uint64_t seed = 1;
    for (;; ++seed) {
      Random::Seed(seed);
      if (Random::Range(0, 100) < StreetLightsControll::FLICKER_CHANCE) break;
    }
    Random::Seed(seed);
    Light* lamp = NewLight("lampWest/Light");
    StreetLightsControll* street = scene->CreateObject("StreetLights")->AddComponent<StreetLightsControll>();
    street->SetLights({lamp});
    watched = lamp;
  }
  const float full = watched->intensity;
  Seen seen = Watch(*this, watched, start, 6);

  if (c.reduced) {
    EXPECT_LE(seen.MostFlashesInOneSecond(), ComfortSettings::MAX_FLASHES_PER_SECOND);
    ASSERT_EQ(seen.changes.size(), 2u) << "down to the steady dim, and back to the real state";
  } else {
    EXPECT_GE(seen.changes.size(), 4u) << "with flashing allowed the burst blinks";
  }
  // Either way the rules of the night are kept.
  EXPECT_FLOAT_EQ(watched->intensity, full) << "the dim gives the light its strength back";
  if (c.kiosk) {
    EXPECT_TRUE(KioskDark());
    EXPECT_FALSE(lights->lightEnabled());
    EXPECT_FALSE(grill->IsEnable) << "the failure still takes the grill";
  } else {
    EXPECT_TRUE(watched->enabled()) << "the street lamps always end on";
  }
}

INSTANTIATE_TEST_SUITE_P(Bursts, ReducedFlashingTest,
                         ::testing::Values(Case{"StreetFlicker", false, false}, Case{"StreetFlickerReduced", false, true},
                                           Case{"KioskFailure", true, false}, Case{"KioskFailureReduced", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

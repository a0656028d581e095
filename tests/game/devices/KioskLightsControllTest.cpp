/*
 * Drives the kiosk lights controller through hand switching and through failures set off by a
 * departing visitor. Each test builds the corner with the shared fixture, steps fixed frames, and
 * reads the result from the lights, lever, tube and grill. Failures need two things first: enough
 * game time for the controller to arm itself and subscribe to the spawner, and lights that are on,
 * so that a flicker has something to end. A chance of 100 makes every departure fail, which leaves
 * the flicker's length as the only random part.
 */
#include "tests/game/devices/LightsFixture.h"

using namespace lightstest;

namespace {
constexpr float ARM = KioskLightsControll::FAILURE_ARM_DELAY;
// A whole failure lasts at most 4 flickers of two 0.5 s steps.
constexpr float LONGEST_FAILURE =
    4 * 2 * KioskLightsControll::FLICKER_MAX + 0.2f;
} // namespace

TEST_F(LightsFixture, KioskStartsDarkAndSwitchesWithLeverTubeAndGrill) {
  BuildKiosk();
  grill->IsEnable = false;
  Frames();
  EXPECT_FALSE(lights->lightEnabled());
  EXPECT_TRUE(KioskDark()) << "the run starts with the switch off";
  // LeverOff gives an angle between rotations, so 0.5 is a tolerance in degrees.
  EXPECT_LT(LeverOff(180), 0.5f);
  EXPECT_FALSE(tube->material.unlit);
  EXPECT_EQ(tube->material.emission, (Color{0, 0, 0, 1}))
      << "the tube does not glow while off";

  lights->EnableLights();
  Frames();
  EXPECT_TRUE(lights->lightEnabled());
  EXPECT_TRUE(KioskLit());
  EXPECT_LT(LeverOff(0), 0.5f) << "the lever jumps at once";
  EXPECT_TRUE(tube->material.unlit);
  // These are the values NewGlowMesh gave the tube, so the controller must remember them before it
  // blackens the emission.
  EXPECT_EQ(tube->material.emission, (Color{1.3f, 1.45f, 1.5f, 1}));

  // Grill on, then lights off: the grill goes off with them and stays off when
  // they return.
  grill->SetEnabled();
  ASSERT_TRUE(grill->IsEnable);
  EXPECT_TRUE(grillGlow->activeSelf());
  EXPECT_TRUE(spit->enabled());
  lights->DisableLights();
  Frames();
  EXPECT_TRUE(KioskDark());
  EXPECT_LT(LeverOff(180), 0.5f);
  EXPECT_FALSE(grill->IsEnable);
  EXPECT_FALSE(grillGlow->activeSelf());
  EXPECT_FALSE(spit->enabled());
  lights->EnableLights();
  Frames();
  EXPECT_FALSE(grill->IsEnable);
  EXPECT_FALSE(grillGlow->activeSelf());

  // Off with the grill already off leaves it off (no toggle back on).
  lights->DisableLights();
  EXPECT_FALSE(grill->IsEnable);
}

TEST_F(LightsFixture, LightsSwitchedOnBeforeTheControllerStartsStayOn) {
  BuildKiosk();
  lights->EnableLights(); // e.g. the tutorial, skipped, in its own start
  // The controller starts in this frame. If its start forced the lights off regardless, the call
  // above would be lost.
  Frames();
  EXPECT_TRUE(lights->lightEnabled());
  EXPECT_TRUE(KioskLit());
  EXPECT_TRUE(tube->material.unlit);
}

TEST_F(LightsFixture, DeparturesInTheFirst600SecondsNeverFail) {
  BuildKiosk(100);
  Frames();
  lights->EnableLights();
  for (float t : {1.0f, 300.0f, ARM - 1.0f}) {
    // The times are absolute, so the wait is what remains: after the first departure the clock
    // stands at 1.05 s, and reaching 300 takes 298.95 s more.
    Seconds(t - static_cast<float>(Now()));
    // With a chance of 100 a listening controller would surely fail here, so lit lights prove that
    // it is not listening yet.
    spawner->VisitorLeft();
    Frames(3);
    EXPECT_TRUE(KioskLit()) << "departure at " << t << " s";
  }
  EXPECT_FALSE(lights->failuresArmed());
  Seconds(2);
  EXPECT_TRUE(lights->failuresArmed());
  // Exactly one, since a double subscription would start two failures per departure.
  EXPECT_EQ(spawner->ClientMoveAwayHandler.SubscriberCount(), 1u);
}

TEST_F(LightsFixture, EveryDepartureAfterArmingFlickersAndEndsDark) {
  BuildKiosk(100);
  grill->IsEnable = false;
  Seconds(ARM + 1);
  ASSERT_TRUE(lights->failuresArmed());
  for (int departure = 0; departure < 5; ++departure) {
    lights->EnableLights();
    grill->SetEnabled();
    Frames();
    spawner->VisitorLeft();
    // No frame runs between the departure and this check: the first switch-off happens inside the
    // event call.
    EXPECT_TRUE(KioskDark()) << "the failure starts by switching off";
    EXPECT_FALSE(grill->IsEnable) << "and the grill goes with the lights";
    // Recording begins with the light already off, so that first switch-off is not in the list.
    // What remains is one on and one off per flicker: 3 flickers give 6 changes, on at 0, 2 and 4,
    // off at 1, 3 and 5.
    std::vector<Change> changes = Record(kioskLight, LONGEST_FAILURE);
    // On and off in turn, 2 to 4 flickers, each step 0.25..0.5 s (plus a frame
    // of waiting).
    ASSERT_EQ(changes.size() % 2, 0u);
    int flickers = static_cast<int>(changes.size() / 2);
    EXPECT_GE(flickers, 2);
    EXPECT_LE(flickers, 4);
    double previous = changes.empty() ? 0 : changes[0].time;
    for (size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].on, i % 2 == 0) << "change " << i;
      if (i > 0) {
        double step = changes[i].time - previous;
        EXPECT_GE(step, KioskLightsControll::FLICKER_MIN - 1e-4)
            << "change " << i;
        // A wait ends on the first frame that reaches its time, hence up to one DT over the
        // maximum.
        EXPECT_LE(step, KioskLightsControll::FLICKER_MAX + DT + 1e-4)
            << "change " << i;
      }
      previous = changes[i].time;
    }
    EXPECT_TRUE(KioskDark());
    EXPECT_FALSE(lights->lightEnabled());
    EXPECT_LT(LeverOff(180), 0.5f);
    EXPECT_FALSE(grill->IsEnable) << "the flicker never brings the grill back";
  }
}

TEST_F(LightsFixture, FailureFlickerCountAndStepsFollowTheSeed) {
  // The same seed and the same moment give the same failure; the draws are made
  // in the order departure chance, flicker count, then each step's length.
  auto run = [&](uint64_t seed) {
    // A fresh engine puts the clock back to zero, so every run fails at the same moment.
    // BuildKiosk then repoints the fixture's members, which would otherwise refer to objects of
    // the old engine.
    engine.reset();
    engine = std::make_unique<Engine>();
    scene = engine->CreateEmptyScene("lights", 1);
    BuildKiosk(100);
    Seconds(ARM + 1);
    lights->EnableLights();
    Frames();
    // Seeding comes last before the departure, so that draws made during the setup cannot shift
    // the failure's own.
    Random::Seed(seed);
    spawner->VisitorLeft();
    double start = Now();
    std::vector<Change> changes = Record(kioskLight, LONGEST_FAILURE);
    std::vector<double> offsets;
    for (const Change &c : changes)
      offsets.push_back(c.time - start);
    return offsets;
  };
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    std::vector<double> offsets = run(seed);
    // Replays the controller's draws from the same seed. Adding, dropping or reordering a draw in
    // the controller breaks the match from that point on.
    Random::Seed(seed);
    Random::Range(0, 100); // the chance draw
    // The upper bound is exclusive, so this yields 2, 3 or 4 flickers.
    int n = Random::Range(2, 5);
    ASSERT_EQ(offsets.size(), static_cast<size_t>(2 * n)) << "seed " << seed;
    double expected = 0;
    for (int i = 0; i < 2 * n; ++i) {
      expected += Random::Range(0.25f, 0.5f);
      // Each wait can end up to a frame late, and the lateness adds up.
      EXPECT_GE(offsets[i], expected - 1e-4)
          << "seed " << seed << " change " << i;
      // Change i comes after i + 1 waits, so the third change may be up to 3 frames, or 0.05 s,
      // late.
      EXPECT_LE(offsets[i], expected + (i + 1) * DT + 1e-4)
          << "seed " << seed << " change " << i;
    }
    // The doubles are compared without tolerance, which holds only because both runs step the same
    // frames from time zero.
    EXPECT_EQ(run(seed), offsets) << "seed " << seed << " repeats exactly";
  }
}

TEST_F(LightsFixture, SwitchingOnDuringAFlickerIsOverridden) {
  BuildKiosk(100);
  Seconds(ARM + 1);
  lights->EnableLights();
  Frames();
  spawner->VisitorLeft();
  // Shorter than the minimum flicker step, so the failure is still in its first dark stretch.
  Seconds(0.1f);
  ASSERT_TRUE(KioskDark());
  lights->EnableLights(); // the player at the switch
  EXPECT_TRUE(KioskLit());
  // The failure keeps running after the manual switch-on, and its last step is off.
  Seconds(LONGEST_FAILURE);
  EXPECT_TRUE(KioskDark());
  EXPECT_FALSE(lights->lightEnabled());
}

TEST_F(LightsFixture, SecondDepartureDuringAFlickerInterleavesAndBothEndDark) {
  BuildKiosk(100);
  Seconds(ARM + 1);
  lights->EnableLights();
  Frames();
  spawner->VisitorLeft();
  // Two flickers of two 0.25 s steps take at least 1 s, so the first failure is still running at
  // 0.4 s.
  Seconds(0.4f);
  spawner->VisitorLeft();
  std::vector<Change> changes = Record(kioskLight, LONGEST_FAILURE + 0.4f);
  EXPECT_GE(changes.size(), 3u) << "both sequences keep switching";
  EXPECT_TRUE(KioskDark());
  EXPECT_EQ(engine->RunningSequenceCount(), 0u) << "both failures have ended";
}

namespace {
struct ChanceCase {
  int chance;
  // Inclusive bounds around the expected count. A draw from 0 to 99 fails when it is at most the
  // chance: 0 gives 1 in 100, about 4 of 400, and 49 gives 50 in 100, about 200.
  int minFailures, maxFailures; // of 400 departures
};
class LightsChance : public LightsFixture,
                     public ::testing::WithParamInterface<ChanceCase> {};
} // namespace

TEST_P(LightsChance, FailureRateFollowsTheChanceIncludingItsBound) {
  const ChanceCase &c = GetParam();
  BuildKiosk(c.chance);
  Seconds(ARM + 1);
  int failures = 0;
  for (int departure = 0; departure < 400; ++departure) {
    lights->EnableLights();
    Frames();
    spawner->VisitorLeft();
    // The switch-off is immediate, so the lights tell at once whether this departure failed.
    if (!lights->lightEnabled()) {
      ++failures;
      // Waits the failure out, or its late switch-offs would reach into the next departure and be
      // counted as failures there.
      Seconds(LONGEST_FAILURE);
    }
  }
  EXPECT_GE(failures, c.minFailures);
  EXPECT_LE(failures, c.maxFailures);
}

// A draw equal to the chance still fails: 0 fails one departure in a hundred,
// 49 half of them, 100 every one.
INSTANTIATE_TEST_SUITE_P(Chances, LightsChance,
                         ::testing::Values(ChanceCase{0, 1, 12},
                                           ChanceCase{49, 160, 240},
                                           ChanceCase{100, 400, 400}));

TEST_F(LightsFixture, WithoutASpawnerTheArmingStepStopsWithAnError) {
  BuildKiosk(100, /*withSpawner=*/false);
  // The capture must exist before the arming time passes, as the error is logged during that wait.
  LogCapture log;
  Seconds(ARM + 1);
  EXPECT_FALSE(lights->failuresArmed());
  bool reported = false;
  for (const LogLine &l : log.Lines())
    if (l.level == LogLevel::Error && l.tag == "KioskLightsControll" &&
        l.text.find("_humansSpawner") != std::string::npos)
      reported = true;
  EXPECT_TRUE(reported);
  lights->EnableLights();
  Seconds(10);
  EXPECT_TRUE(KioskLit()) << "the lights keep working by hand";
}

TEST_F(LightsFixture, DestroyedControllerStopsListeningToTheSpawner) {
  BuildKiosk(100);
  Seconds(ARM + 1);
  // Without a subscription here, the zero checked below would prove nothing.
  ASSERT_EQ(spawner->ClientMoveAwayHandler.SubscriberCount(), 1u);
  SceneObject::Destroy(&lights->gameObject());
  Frames();
  EXPECT_EQ(spawner->ClientMoveAwayHandler.SubscriberCount(), 0u);
  spawner->VisitorLeft(); // must not reach the destroyed controller
  Frames();
}

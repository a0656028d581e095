/*
 * Drives the grill switch through the fixture's Use helper and reads the outcome on the grill
 * itself. The switch responds only while the kiosk lights are on, and turning the lights off turns
 * the grill off too. The tests therefore set the lights before they expect a toggle to work.
 */
#include "tests/game/kiosk/GrillFixture.h"

using namespace grilltest;

TEST_F(GrillFixture, SwitchIsDeadWhileTheKioskIsDark) {
  Build();
  ASSERT_FALSE(lights->lightEnabled());
  grillSwitch->OnLookEnter();
  EXPECT_FALSE(grillSwitch->isLooking()) << "no prompt with the lights off";
  grillSwitch->OnInteract();
  EXPECT_FALSE(grill->IsEnable);
}

TEST_F(GrillFixture, SwitchTogglesTheGrillWhileLit) {
  Build();
  lights->EnableLights();
  Use(grillSwitch);
  EXPECT_TRUE(grill->IsEnable);
  EXPECT_TRUE(glow->activeSelf());
  Use(grillSwitch);
  EXPECT_FALSE(grill->IsEnable);
  EXPECT_FALSE(spit->enabled());
}

TEST_F(GrillFixture, LightsOffShutTheGrillAndOnAgainLeaveItOff) {
  Build();
  lights->EnableLights();
  Use(grillSwitch);
  ASSERT_TRUE(grill->IsEnable);
  lights->DisableLights();
  EXPECT_FALSE(grill->IsEnable);
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_FALSE(spit->enabled());
  // Light alone brings nothing back: the grill's earlier on state is not remembered, so it takes
  // another use.
  lights->EnableLights();
  EXPECT_FALSE(grill->IsEnable);
  Use(grillSwitch);
  EXPECT_TRUE(grill->IsEnable) << "the player switches it on again by hand";
}

TEST_F(GrillFixture, SwitchLessonEndsOnlyOnARealUse) {
  Build();
  grillSwitch->ShowLesson();
  Use(grillSwitch); // dark kiosk: not a use
  EXPECT_TRUE(grillSwitch->lessonIsPlay());
  lights->EnableLights();
  Use(grillSwitch);
  EXPECT_FALSE(grillSwitch->lessonIsPlay());
  EXPECT_FALSE(switchArrow->gameObject().activeSelf());
}

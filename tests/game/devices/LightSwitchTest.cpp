/*
 * Checks the wall switch as the link between the player's look and the kiosk lights controller. A
 * use is an interaction made while the switch is looked at; it toggles the lights and raises the
 * interaction event. One look allows one use, so Use() enters and leaves the look around each
 * interaction.
 */
#include "tests/game/devices/LightsFixture.h"

using namespace lightstest;

namespace {
struct SwitchFixture : LightsFixture {
  LightSwitch *lightSwitch = nullptr;
  void BuildSwitch() {
    BuildKiosk();
    lightSwitch =
        scene->CreateObject("LightSwitch")->AddComponent<LightSwitch>();
    lightSwitch->SetLights(lights);
    Frames();
  }
  // One completed use, as the look ray and a full hold give it.
  void Use() {
    lightSwitch->OnLookEnter();
    lightSwitch->OnInteract();
    lightSwitch->OnLookExit();
  }
};
} // namespace

TEST_F(SwitchFixture, EachUseTogglesTheKioskLightsAndTheLever) {
  BuildSwitch();
  int uses = 0;
  lightSwitch->OnInteractEvent.Subscribe([&] { ++uses; });
  ASSERT_TRUE(KioskDark());
  for (bool expectOn : {true, false, true}) {
    Use();
    Frames();
    EXPECT_EQ(lights->lightEnabled(), expectOn);
    EXPECT_EQ(KioskLit(), expectOn);
    EXPECT_LT(LeverOff(expectOn ? 0 : 180), 0.5f);
  }
  EXPECT_EQ(uses, 3);
}

TEST_F(SwitchFixture, UseWithoutTheLookDoesNothing) {
  BuildSwitch();
  lightSwitch->OnInteract();
  EXPECT_FALSE(lights->lightEnabled());
  // Used once while looked at: the same look cannot use it again.
  lightSwitch->OnLookEnter();
  lightSwitch->OnInteract();
  lightSwitch->OnInteract();
  // Had the second interaction counted too, it would have toggled the lights off again.
  EXPECT_TRUE(lights->lightEnabled());
}

TEST_F(SwitchFixture, MissingLightControllerIsReported) {
  BuildSwitch();
  // Cleared only after the setup's frame, so the missing reference is met during the use itself.
  lightSwitch->SetLights(nullptr);
  LogCapture log;
  Use();
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back().level, LogLevel::Error);
  EXPECT_NE(log.Lines().back().text.find("_kioskLightsControll"),
            std::string::npos);
  EXPECT_TRUE(KioskDark());
}

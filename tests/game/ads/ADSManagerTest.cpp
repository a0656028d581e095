// The ad flow: the interstitial clock and its countdown, the panels' one flag
// that holds interstitials back, the rewarded path and its rewards, the
// no-internet panel, and an ad that never comes.
#include "engine/input/Input.h"
#include "tests/game/ads/AdsFixture.h"

using namespace adstest;

namespace {
struct ADSManagerTest : AdsFixture {
  std::string CountdownText() { return countdown().text()->text(); }
  bool CountdownShown() { return countdown().view()->isShow(); }
};
}  // namespace

// A fresh device: the countdown at 124 + 2 s, the attempt at 130 s, the ad 2 s
// of real time later; "FirstAdShown" is stored at the attempt, and the next
// interstitial comes 70 ticks after the first one closed.
TEST_F(ADSManagerTest, OnAFreshDeviceTheFirstInterstitialComesAt130TicksAndTheNextOnes70AfterEachClose) {
  Load();
  EXPECT_FALSE(flow().firstAdShown());
  float t = SecondsUntil([&] { return CountdownShown(); }, 200);
  EXPECT_NEAR(t, 126, 0.1f) << "tick 125 comes 124 s in, then 2 s of waiting";
  EXPECT_EQ(CountdownText(), "ADS in: 5");
  Seconds(4.05f);
  EXPECT_EQ(CountdownText(), "ADS in: 1");
  EXPECT_EQ(Stored("FirstAdShown"), "1") << "written at the attempt, 130 s in";
  EXPECT_FALSE(net->activeShow());
  Seconds(1);
  EXPECT_EQ(CountdownText(), "ADS in: 0");
  t = SecondsUntil([&] { return Showing(AdFormat::Interstitial); }, 5);
  EXPECT_NEAR(126 + 5.05f + t, 132, 0.1f) << "2 s of real time after the attempt";
  EXPECT_FALSE(CountdownShown()) << "the interstitial hides the countdown";
  EXPECT_GT(flow().timerForInter(), 0) << "the count resets only when the ad closes";

  float closed = SecondsUntil([&] { return flow().timerForInter() == 0; }, 10);
  EXPECT_NEAR(closed, 5.1f, 0.1f) << "5 s on screen, then the 0.1 s end step";
  EXPECT_FALSE(flow().startedShowADS());
  t = SecondsUntil([&] { return CountdownShown(); }, 100);
  EXPECT_NEAR(t, 66, 1.0f) << "tick 65 after the close, then 2 s (the ticks keep their own second)";
  t = SecondsUntil([&] { return Showing(AdFormat::Interstitial); }, 10);
  EXPECT_NEAR(t, 6, 0.1f);
}

// The panels' flag holds the attempt; the ad comes 2 s of real time after it
// clears, or 0.5 s after a panel that opened again in those 2 s has closed.
// It is one flag: closing one of two open panels clears it.
TEST_F(ADSManagerTest, TheOneAdsBlockedFlagHoldsTheInterstitialUntilItClears) {
  StoreBefore(R"({"FirstAdShown":"1"})");
  Load();
  Seconds(66.5f);
  ASSERT_TRUE(CountdownShown());
  ADSManager::adsBlocked = true;
  Seconds(30);
  EXPECT_EQ(CountdownText(), "ADS in: 0") << "the countdown does not wait for the attempt";
  EXPECT_FALSE(net->activeShow());
  ADSManager::adsBlocked = false;
  Seconds(1);
  ADSManager::adsBlocked = true;  // opened again within the 2 s
  Seconds(5);
  EXPECT_FALSE(net->activeShow());
  ADSManager::adsBlocked = false;
  float t = SecondsUntil([&] { return Showing(AdFormat::Interstitial); }, 5);
  EXPECT_NEAR(t, 0.5f, 0.05f);
  Seconds(6);

  // Two panels open, one closes: the flag is down and the next ad goes ahead.
  auto* a = scene->CreateObject("PanelA")->AddComponent<Panel>();
  auto* b = scene->CreateObject("PanelB")->AddComponent<Panel>();
  Seconds(60);
  a->Active();
  b->Active();
  Seconds(20);
  EXPECT_FALSE(net->activeShow());
  b->Deactive();
  EXPECT_FALSE(ADSManager::adsBlocked);
  t = SecondsUntil([&] { return Showing(AdFormat::Interstitial); }, 5);
  EXPECT_NEAR(t, 2, 0.05f) << "panel A is still open, but the flag is one, not a count";
}

TEST_F(ADSManagerTest, WithInterstitialsSwitchedOffNoneEverComesButBannerAndRewardedAdsDo) {
  StoreBefore(R"({"InterstitialDisabled":"1"})");
  Load();
  bool sawCountdown = false, sawInterstitial = false;
  for (int i = 0; i < 200 * 60; ++i) {
    engine.Frame(DT);
    sawCountdown |= CountdownShown();
    sawInterstitial |= Showing(AdFormat::Interstitial);
  }
  EXPECT_FALSE(sawCountdown);
  EXPECT_FALSE(sawInterstitial);
  EXPECT_EQ(flow().timerForInter(), 0);
  EXPECT_TRUE(net->bannerVisible());
  Die();
  continueButton().Click();
  EXPECT_GT(SecondsUntil([&] { return !dieWindow().activeSelf(); }, 10), 6);
  EXPECT_EQ(health().playerHealth(), 1);
}

TEST_F(ADSManagerTest, DisablingInterstitialsIsStoredAndEndsTheClockAtItsNextTick) {
  Load();
  Seconds(10);
  flow().DisableInterstitialADS();
  EXPECT_TRUE(log.Contains(LogLevel::Message, "Реклама выключена"));
  EXPECT_EQ(Stored("InterstitialDisabled"), "1");
  const float count = flow().timerForInter();
  Seconds(150);
  EXPECT_LE(flow().timerForInter(), count + 1);
  EXPECT_FALSE(net->activeShow());
}

// Continue at the die window: the rewarded ad plays under the frozen game, the
// reward gives one life and the night goes on; the cursor is freed for the ad
// and captured again after it.
TEST_F(ADSManagerTest, ContinueShowsTheRewardedAdAndItsRewardClosesTheDieWindow) {
  Load();
  scene->Find("Canvas/CursorToggle")->GetComponent<Button>()->Click();  // the player captured the cursor
  ASSERT_FALSE(engine.input().cursorVisible);
  Seconds(3);
  Die();
  continueButton().Click();
  EXPECT_EQ(flow().rewardName(), "AddPlayerHealth");
  EXPECT_TRUE(engine.input().cursorVisible) << "freed for the ad";
  Frames(3);
  ASSERT_TRUE(Showing(AdFormat::Rewarded));
  EXPECT_FALSE(net->bannerVisible()) << "the banner steps aside for the ad";
  Seconds(5.5f);
  EXPECT_TRUE(dieWindow().activeSelf()) << "the reward needs the whole ad, in real time";
  float t = SecondsUntil([&] { return !dieWindow().activeSelf(); }, 3);
  EXPECT_GE(t, 0);
  EXPECT_EQ(health().playerHealth(), 1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  Seconds(0.2f);
  EXPECT_FALSE(net->activeShow());
  EXPECT_FALSE(engine.input().cursorVisible) << "captured again";
  EXPECT_TRUE(net->bannerVisible()) << "back after the ad";
  EXPECT_FALSE(ads().isShowingAd());
}

TEST_F(ADSManagerTest, ARewardedAdThatIsNotLoadedShowsNothingAndTheWindowStays) {
  net->ScriptLoads(AdFormat::Rewarded, {false, false, false, false});
  Load();
  Seconds(6);
  ASSERT_FALSE(ads().IsAdReady(AdType::Rewarded));
  Die();
  continueButton().Click();
  Seconds(10);
  EXPECT_FALSE(net->activeShow());
  EXPECT_TRUE(dieWindow().activeSelf());
  EXPECT_EQ(health().playerHealth(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Rewarded ad failed to load: No fill"));
}

TEST_F(ADSManagerTest, OfflineTheNoInternetPanelComesForARewardAndForADueInterstitialAndNothingIsGranted) {
  StoreBefore(R"({"FirstAdShown":"1"})");
  Load();
  Seconds(3);
  engine.GetSubsystem<PlatformServices>().SetInternetReachable(false);
  Die();
  continueButton().Click();
  Frames(2);
  EXPECT_TRUE(NoInternetPanelOpen());
  Seconds(10);
  EXPECT_FALSE(net->activeShow());
  EXPECT_EQ(health().playerHealth(), 0);
  health().AddHealth();  // as if the player came back some other way
  for (Panel* p : scene->FindComponents<Panel>()) p->Deactive();
  Seconds(1);
  ASSERT_FALSE(NoInternetPanelOpen());
  float t = SecondsUntil([&] { return NoInternetPanelOpen(); }, 80);
  EXPECT_GT(t, 50) << "the due interstitial meets the panel instead";
  Seconds(80);
  EXPECT_TRUE(flow().startedShowADS()) << "the clock idles at its limit until an ad closes";
}

// A rewarded ad that the network never puts on the screen: the facade gives
// up after 10 s of real time although the game is frozen, the flow treats it
// as closed, and the next press of continue gets a real ad.
TEST_F(ADSManagerTest, AnAdThatNeverComesTimesOutInRealTimeUnderTheFrozenDieWindow) {
  net->ScriptShows(AdFormat::Rewarded, {AdShowOutcome::Silent});
  Load();
  Seconds(3);
  Die();
  continueButton().Click();
  Frames(2);
  EXPECT_TRUE(ads().isShowingAd());
  Seconds(9.8f);
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "Rewarded ad timeout"));
  continueButton().Click();  // ignored while the facade waits
  Seconds(0.4f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Rewarded ad timeout"));
  EXPECT_FALSE(ads().isShowingAd());
  EXPECT_TRUE(dieWindow().activeSelf());
  Seconds(1.5f);  // the spent ad is loaded again
  continueButton().Click();
  EXPECT_GE(SecondsUntil([&] { return !dieWindow().activeSelf(); }, 10), 0);
  EXPECT_EQ(health().playerHealth(), 1);
}

// An ad that the player keeps on the screen for long is not timed out: a
// phone pauses the game behind a full-screen ad, and so does the guard.
TEST_F(ADSManagerTest, AnAdKeptOnTheScreenIsNeverTimedOut) {
  net->SetDisplayPolicy(AdDisplayPolicy::Manual);
  Load();
  Seconds(3);
  Die();
  continueButton().Click();
  Seconds(30);
  ASSERT_TRUE(Showing(AdFormat::Rewarded));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "ad timeout"));
  EXPECT_FALSE(dieWindow().activeSelf()) << "the reward came when the countdown ran out";
  EXPECT_TRUE(net->CloseAd());
  Seconds(0.3f);
  EXPECT_FALSE(ads().isShowingAd());
}

// Interstitials never load here; rewarded ads load on their own all the same.
TEST_F(ADSManagerTest, ARewardedAdResetsTheClockOnlyOnceAnInterstitialAttemptWasMadeAndUnknownKeysGrantNothing) {
  StoreBefore(R"({"FirstAdShown":"1"})");
  net->ScriptLoads(AdFormat::Interstitial, {false, false, false, false});
  Load();
  Seconds(30);
  ASSERT_TRUE(ads().IsAdReady(AdType::Rewarded)) << "rewarded ads do not wait for an interstitial";
  flow().ShowRewardADS("SomethingElse");
  EXPECT_GE(flow().timerForInter(), 30) << "no attempt yet: starting the ad leaves the count";
  Seconds(7);
  EXPECT_EQ(health().playerHealth(), 5);
  EXPECT_LT(flow().timerForInter(), 2) << "the payout resets it";

  Seconds(75);
  ASSERT_TRUE(flow().startedShowADS());
  EXPECT_TRUE(log.Contains(LogLevel::Message, "Interstitial not ready, retry in 10 seconds..."));
  flow().ShowRewardADS("Other:Argument");
  EXPECT_FALSE(flow().startedShowADS()) << "an attempt exists: the clock starts afresh";
  EXPECT_EQ(flow().timerForInter(), 0);
  Seconds(7);
  EXPECT_TRUE(log.Contains(LogLevel::Message, "the compound reward key \"Other:Argument\" grants nothing"));
}

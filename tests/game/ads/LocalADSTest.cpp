// The ad facade over our local network: the loading order, the retries after
// failed loads, the readiness check at show time, one end step per show, and
// a reward that comes just before the ad leaves the screen.
#include "tests/game/ads/AdsFixture.h"

using namespace adstest;

namespace {
struct LocalADSTest : AdsFixture {
  int closedInter = 0, closedRewarded = 0;
  std::vector<std::string> completed;
  std::vector<std::string> order;
  void Listen() {
    ads().OnInterstitialAdClosed.Subscribe([this] {
      ++closedInter;
      order.push_back("inter closed");
    });
    ads().OnRewardedAdClosed.Subscribe([this] {
      ++closedRewarded;
      order.push_back("rewarded closed");
    });
    ads().OnRewardedAdCompleted.Subscribe([this](const std::string& key) {
      completed.push_back(key);
      order.push_back("completed " + key);
    });
  }
  void LoadAndListen() {
    Load();
    Listen();
  }
};
}  // namespace

// Four failures in a row: three immediate retries logged with their count, then
// one error and no more automatic loads; a later show loads on demand, and a
// failure then is an error at once.
TEST_F(LocalADSTest, AFormatRetriesAFailedLoadThreeTimesThenGivesUpUntilAShowAsksAgain) {
  struct Case {
    AdFormat format;
    AdType type;
    const char* retry;
    const char* error;
  } cases[] = {{AdFormat::Banner, AdType::Banner, "Banner load failed, retrying", "Banner failed to load: No fill"},
               {AdFormat::Interstitial, AdType::Inter, "Interstitial ad load failed, retrying",
                "Interstitial ad failed to load: No fill"},
               {AdFormat::Rewarded, AdType::Rewarded, "Rewarded ad load failed, retrying",
                "Rewarded ad failed to load: No fill"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdTypeName(c.type));
    AdsWorld w;
    w.net->ScriptLoads(c.format, {false, false, false, false, false});
    w.Load();
    w.Seconds(10);
    EXPECT_EQ(w.net->loadRequests(c.format), 4);
    for (int i = 1; i <= 3; ++i)
      EXPECT_TRUE(w.log.Contains(LogLevel::Message, std::string(c.retry) + " (" + std::to_string(i) + "/3)"));
    EXPECT_FALSE(w.log.Contains(LogLevel::Message, std::string(c.retry) + " (4/3)"));
    EXPECT_EQ(w.log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, c.error));
    EXPECT_FALSE(w.ads().IsAdReady(c.type));

    w.log.Clear();
    if (c.type == AdType::Banner)
      w.ads().ShowBanner();
    else if (c.type == AdType::Inter)
      w.ads().ShowInterstitial();
    else
      w.ads().ShowRewarded("SwitchBGMusic");
    w.Seconds(3);
    EXPECT_EQ(w.net->loadRequests(c.format), 5) << "the show loads on demand";
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, c.error)) << "at once: the retries are used up";
    EXPECT_FALSE(w.log.Contains(LogLevel::Message, c.retry));
  }
}

TEST_F(LocalADSTest, AfterTheRetriesGaveUpTheNextAskForARewardLoadsOneForTheAskAfter) {
  net->ScriptLoads(AdFormat::Rewarded, {false, false, false, false});
  LoadAndListen();
  Seconds(8);
  ASSERT_FALSE(ads().IsAdReady(AdType::Rewarded));
  flow().ShowRewardADS("SwitchBGMusic");
  Seconds(1.2f);
  EXPECT_FALSE(net->activeShow()) << "nothing shown for the ask that found no ad";
  EXPECT_TRUE(ads().IsAdReady(AdType::Rewarded));
  flow().ShowRewardADS("SwitchBGMusic");
  Frames(3);
  EXPECT_TRUE(Showing(AdFormat::Rewarded));
}

TEST_F(LocalADSTest, RewardedAdsLoadWhileInterstitialsKeepFailing) {
  net->ScriptLoads(AdFormat::Interstitial, {false, false, false, false});
  Load();
  float t = SecondsUntil([&] { return ads().IsAdReady(AdType::Rewarded); }, 10);
  EXPECT_NEAR(t, 1.55f, 0.1f) << "0.5 s to start, a few frames of the loading order, 1 s to load";
  EXPECT_FALSE(ads().IsAdReady(AdType::Inter));
  EXPECT_TRUE(ads().IsAdReady(AdType::Banner));
}

// Ready when the guard looks, gone when the wrapper shows it: the end
// callback runs at once and the flow sees a closed ad.
TEST_F(LocalADSTest, AnAdThatIsNotReadyAtShowTimeEndsAsAClosedAd) {
  LoadAndListen();
  ads().ShowInterstitial();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Inter ad is not ready")) << "nothing loaded yet";
  EXPECT_TRUE(ads().isShowingAd());
  ads().ShowInterstitial();  // ignored while a show is under way
  Seconds(0.15f);
  EXPECT_EQ(closedInter, 1);
  EXPECT_FALSE(ads().isShowingAd());

  Seconds(2);
  ASSERT_TRUE(ads().IsAdReady(AdType::Inter));
  net->ScriptShows(AdFormat::Interstitial, {AdShowOutcome::DisplayFail});
  ads().ShowInterstitial();
  Seconds(0.2f);
  EXPECT_EQ(closedInter, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Interstitial ad display failed: the ad could not be displayed"));
  EXPECT_TRUE(net->bannerVisible()) << "every end brings the banner back";
}

TEST_F(LocalADSTest, ShowingARewardedAdWhileAnInterstitialIsOnDoesNothing) {
  LoadAndListen();
  Seconds(3);
  ads().ShowInterstitial();
  Frames(2);
  ASSERT_TRUE(Showing(AdFormat::Interstitial));
  ads().ShowRewarded("AddPlayerHealth");
  Seconds(8);
  EXPECT_EQ(closedRewarded, 0);
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(closedInter, 1);
}

// However many reports say a show ended (a time-out, a late close, a repeated
// report), its end step runs once.
TEST_F(LocalADSTest, AShowsEndStepRunsOnceHoweverManyTimesItsEndIsReported) {
  LoadAndListen();
  Seconds(3);
  ads().ShowInterstitial();
  Seconds(6);  // played to the end and closed
  ASSERT_EQ(closedInter, 1);
  ads().HandleAdTimeout(AdType::Inter);  // a late report of the same show
  flow().StartSequence(ads().EndAdShow(AdType::Inter, 1));
  Seconds(0.5f);
  EXPECT_EQ(closedInter, 1);

  // Two ends of one show in the same moment.
  Seconds(2);
  net->SetDisplayPolicy(AdDisplayPolicy::Manual);
  ads().ShowRewarded("SwitchBGMusic");
  Seconds(7);
  ASSERT_TRUE(net->CloseAd());
  ads().HandleAdTimeout(AdType::Rewarded);
  Seconds(0.5f);
  EXPECT_EQ(closedRewarded, 1);
  EXPECT_EQ(completed, std::vector<std::string>{"SwitchBGMusic"});
}

// The network grants the reward and hides the ad in the same frame: the reward
// still counts, and it comes before the closed event.
TEST_F(LocalADSTest, ARewardThatArrivesJustBeforeTheAdIsHiddenIsGrantedOnce) {
  LoadAndListen();
  Seconds(3);
  ads().ShowRewarded("AddPlayerHealth");
  Seconds(7);
  EXPECT_EQ(completed, std::vector<std::string>{"AddPlayerHealth"});
  EXPECT_EQ(closedRewarded, 1);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "completed AddPlayerHealth");
}

TEST_F(LocalADSTest, ARewardedAdLeftEarlyGrantsNothingButStillCloses) {
  net->SetDisplayPolicy(AdDisplayPolicy::AutoClose);
  LoadAndListen();
  Seconds(3);
  ads().ShowRewarded("AddPlayerHealth");
  Seconds(1);
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(closedRewarded, 1);
}

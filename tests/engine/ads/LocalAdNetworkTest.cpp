// Our local ad network: its settings file, the asynchronous start and loads on
// real time, fills and failures, and how each show ends under each display
// policy. Every report comes in a later frame than the call that caused it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/common/AdServices.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"
#include "tests/support/AdTestSettings.h"

using namespace engine;

namespace {
constexpr float DT = 1.0f / 60;
constexpr const char* INTER = adtestsettings::INTER_UNIT;
constexpr const char* REWARDED = adtestsettings::REWARDED_UNIT;
constexpr const char* BANNER = adtestsettings::BANNER_UNIT;

LocalAdNetworkSettings Settings() { return adtestsettings::ShortSettings(); }

// What the network reported, in order, with the frame it came in.
struct Recorder {
  std::vector<std::string> lines;
  std::vector<ScopedConnection> conns;
  int64_t frame = 0;
  // The handlers capture this, so a Recorder must stay at one address while its connections live.
  // The format name is captured by value because it is a local of the loop body.
  void Listen(AdNetwork& net) {
    conns.emplace_back(net.initialized, net.initialized.Subscribe([this] { Add("initialized"); }));
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
      AdFormatEvents& ev = net.events(f);
      std::string n = AdFormatName(f);
      conns.emplace_back(ev.loaded, ev.loaded.Subscribe([this, n](const std::string&) { Add(n + " loaded"); }));
      conns.emplace_back(ev.loadFailed, ev.loadFailed.Subscribe([this, n](const std::string&, const AdError& e) {
        Add(n + " load failed: " + e.message);
      }));
      conns.emplace_back(ev.displayed, ev.displayed.Subscribe([this, n](const std::string&) { Add(n + " displayed"); }));
      conns.emplace_back(ev.hidden, ev.hidden.Subscribe([this, n](const std::string&) { Add(n + " hidden"); }));
      conns.emplace_back(ev.displayFailed, ev.displayFailed.Subscribe([this, n](const std::string&, const AdError& e) {
        Add(n + " display failed: " + e.message);
      }));
      conns.emplace_back(ev.revenuePaid, ev.revenuePaid.Subscribe([this, n](const std::string& u, const AdImpression& i) {
        // std::to_string writes six decimals, so a revenue of 0.012 becomes "0.012000" and is cut
        // to "0.012".
        Add(n + " revenue " + std::to_string(i.Revenue).substr(0, 5) + " " + i.AdFormat + " " + i.NetworkName);
      }));
      conns.emplace_back(ev.rewardReceived,
                         ev.rewardReceived.Subscribe([this, n](const std::string&, const AdReward&) { Add(n + " reward"); }));
    }
  }
  // The frame number goes at the end, so Has can match by prefix without knowing it, while a test
  // that cares about timing can still compare the part from '@' on.
  void Add(const std::string& s) { lines.push_back(s + " @" + std::to_string(Engine::Get().time().frameCount)); }
  bool Has(const std::string& prefix) const {
    for (auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

struct LocalAdNetworkTest : ::testing::Test {
  // Members are destroyed in reverse order, so rec drops its connections while the engine is still
  // there. Keep rec declared after engine.
  Engine engine;
  LogCapture log;
  Recorder rec;
  LocalAdNetwork* net = nullptr;
  LocalAdNetworkTest() {
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    engine.CreateEmptyScene("ads");
    net = &engine.GetSubsystem<AdServices>().UseLocalNetwork(Settings(), 11);
    rec.Listen(*net);
  }
  ~LocalAdNetworkTest() override { Log::SetQuiet(false); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(DT);
  }
  // Adding a half rounds to the nearest frame, so a product that lands just under a whole number
  // does not lose one: 4.9 s gives 294 frames and 0.15 s gives 9.
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  // A failed ASSERT leaves only this helper, not the test that called it. The test then runs on
  // with the failure recorded.
  void Started() {
    net->Initialize();
    Seconds(0.6f);
    ASSERT_TRUE(net->IsInitialized());
  }
  // The wait of 66 frames goes just past the load delay of about one second that the first test
  // brackets. The network must have been started, or the load fails.
  void Loaded(AdFormat f, const char* unit) {
    net->LoadAd(f, unit);
    Seconds(1.1f);
    ASSERT_TRUE(net->IsAdReady(f, unit));
  }
};
}  // namespace

TEST_F(LocalAdNetworkTest, StartsAndLoadsLaterInRealTimeEvenWithTheGameFrozen) {
  Time::SetTimeScale(0);  // the die window is up
  net->Initialize();
  EXPECT_FALSE(net->IsInitialized()) << "the start is asynchronous";
  EXPECT_TRUE(rec.lines.empty());
  // The start is bracketed: 27 frames (0.45 s) are too few and 6 more (0.55 s) are enough. The
  // same is done for the load below, with 57 frames and then 63.
  Seconds(0.45f);
  EXPECT_FALSE(net->IsInitialized());
  Seconds(0.1f);
  EXPECT_TRUE(net->IsInitialized());
  net->LoadAd(AdFormat::Rewarded, REWARDED);
  net->LoadAd(AdFormat::Rewarded, REWARDED);  // one outstanding load per unit
  EXPECT_FALSE(net->IsAdReady(AdFormat::Rewarded, REWARDED));
  Seconds(0.95f);
  EXPECT_FALSE(net->IsAdReady(AdFormat::Rewarded, REWARDED));
  Seconds(0.1f);
  EXPECT_TRUE(net->IsAdReady(AdFormat::Rewarded, REWARDED));
  EXPECT_FALSE(net->IsAdReady(AdFormat::Interstitial, INTER)) << "readiness is per format";
  EXPECT_EQ(net->loadRequests(AdFormat::Rewarded), 1);
  // One start and one load make two lines. The exact count shows that the repeated LoadAd produced
  // no report of its own.
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_TRUE(rec.Has("initialized"));
  EXPECT_TRUE(rec.Has("REWARDED loaded"));
  // The scale is set through a static call and not on this fixture's engine, so the normal rate is
  // restored before the test ends.
  Time::SetTimeScale(1);
}

TEST_F(LocalAdNetworkTest, LoadsFailWhenScriptedUnfilledOfflineOrBeforeTheStart) {
  // Asked for before Initialize, the load is not dropped or queued until the start: it ends in a
  // failure report like any other.
  net->LoadAd(AdFormat::Interstitial, INTER);
  Seconds(1.1f);
  EXPECT_TRUE(rec.Has("INTER load failed: the ad network has not started"));
  Started();
  // Scripted results are used up in order, one per load: the first load below gets false and
  // reports no fill, the second gets true and becomes ready.
  net->ScriptLoads(AdFormat::Interstitial, {false, true});
  net->LoadAd(AdFormat::Interstitial, INTER);
  Seconds(1.1f);
  EXPECT_TRUE(rec.Has("INTER load failed: No fill"));
  EXPECT_FALSE(net->IsAdReady(AdFormat::Interstitial, INTER));
  net->LoadAd(AdFormat::Interstitial, INTER);
  Seconds(1.1f);
  EXPECT_TRUE(net->IsAdReady(AdFormat::Interstitial, INTER));

  engine.GetSubsystem<PlatformServices>().SetInternetReachable(false);
  net->LoadAd(AdFormat::Rewarded, REWARDED);
  // Creating a banner starts its load by itself, so the offline failure is reported without a
  // LoadAd call.
  net->CreateBanner(BANNER);
  Seconds(1.1f);
  EXPECT_TRUE(rec.Has("REWARDED load failed: No network connection"));
  EXPECT_TRUE(rec.Has("BANNER load failed: No network connection"));
  EXPECT_FALSE(net->IsAdReady(AdFormat::Rewarded, REWARDED));
}

TEST_F(LocalAdNetworkTest, TheFillRateDecidesUnscriptedLoadsFromItsOwnSeed) {
  net->settings().fillRate = 0.5f;
  Started();
  int filled = 0;
  for (int i = 0; i < 40; ++i) {
    net->LoadAd(AdFormat::Interstitial, INTER);
    Seconds(1.05f);
    if (net->IsAdReady(AdFormat::Interstitial, INTER)) {
      ++filled;
      // Without spending the ad, IsAdReady would stay true into the next round and a failed load
      // would be counted as a fill.
      net->ShowAd(AdFormat::Interstitial, INTER);  // spends it
      Frames(1);
      net->DismissAd();
      Frames(1);
    }
  }
  // Forty loads at a rate of 0.5 average 20 fills with a standard deviation of about 3.2.
  // Accepting 9 to 31 catches a rate that is ignored (0 or 40 fills) without tying the test to the
  // exact draws.
  EXPECT_GT(filled, 8);
  EXPECT_LT(filled, 32);
}

// How a rewarded show ends under each display policy.
TEST_F(LocalAdNetworkTest, EachDisplayPolicyEndsTheRewardedShowItsOwnWay) {
  struct Case {
    AdDisplayPolicy policy;
    bool rewarded;
    float closedAfter;  // seconds after the show; < 0: still open after 20 s
  } cases[] = {{AdDisplayPolicy::AutoComplete, true, 6},
               {AdDisplayPolicy::AutoClose, false, 0},
               {AdDisplayPolicy::Manual, true, -1}};
  Started();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.policy));
    rec.lines.clear();
    net->SetDisplayPolicy(c.policy);
    Loaded(AdFormat::Rewarded, REWARDED);
    // The load's own report is dropped as well, so an empty recorder after ShowAd shows that the
    // call itself reported nothing.
    rec.lines.clear();
    net->ShowAd(AdFormat::Rewarded, REWARDED);
    EXPECT_TRUE(rec.lines.empty()) << "nothing is reported inside the call";
    EXPECT_FALSE(net->IsAdReady(AdFormat::Rewarded, REWARDED)) << "a shown ad is spent";
    int frames = 0;
    // The loop ends at the hidden report or after 1200 frames. Manual uses up all of them, since
    // nobody closes its ad, and 20 s is well past the countdown, so its reward must have arrived
    // by then.
    while (!rec.Has("REWARDED hidden") && frames < 20 * 60) {
      engine.Frame(DT);
      ++frames;
    }
    EXPECT_TRUE(rec.Has("REWARDED displayed"));
    EXPECT_TRUE(rec.Has("REWARDED revenue 0.012 REWARDED LastOrderHouse"));
    EXPECT_EQ(rec.Has("REWARDED reward"), c.rewarded);
    if (c.closedAfter < 0) {
      EXPECT_FALSE(rec.Has("REWARDED hidden"));
      // An ASSERT, because the next line dereferences the show.
      ASSERT_TRUE(net->activeShow());
      EXPECT_TRUE(net->activeShow()->canClose());
      EXPECT_TRUE(rec.Has("REWARDED reward")) << "earned once the countdown ran out";
      EXPECT_TRUE(net->CloseAd());
      Frames(1);
      EXPECT_TRUE(rec.Has("REWARDED hidden"));
    } else {
      // A tolerance of 0.05 s is about three frames. AutoClose needs it: its expected time is 0,
      // but a report cannot come before the first frame, which is already 0.017 s.
      EXPECT_NEAR(frames / 60.0f, c.closedAfter, 0.05f);
    }
    // No show may be left open here, since the next case starts its own on the same network.
    EXPECT_FALSE(net->activeShow());
  }
}

TEST_F(LocalAdNetworkTest, TheCloseButtonWorksOnlyOnceTheCountdownHasRunOut) {
  Started();
  Loaded(AdFormat::Interstitial, INTER);
  net->ShowAd(AdFormat::Interstitial, INTER);
  Frames(1);
  ASSERT_TRUE(net->activeShow());
  EXPECT_EQ(net->activeShow()->format, AdFormat::Interstitial);
  // With the single frame before it this makes 295 frames, about 4.92 s of a five-second
  // countdown. The tolerance of 0.03 s covers that extra frame, whether or not it counts towards
  // the countdown.
  Seconds(4.9f);
  EXPECT_NEAR(net->activeShow()->secondsLeft(), 0.1f, 0.03f);
  EXPECT_FALSE(net->CloseAd());
  // Nine more frames carry the show past five seconds. The refused CloseAd above must have left it
  // open, or this second call would have nothing to close.
  Seconds(0.15f);
  EXPECT_TRUE(net->CloseAd());
  EXPECT_FALSE(rec.Has("INTER hidden")) << "reported in the next frame";
  Frames(1);
  EXPECT_TRUE(rec.Has("INTER hidden"));
  // Sitting through the whole countdown earns nothing here: an interstitial brings no reward.
  EXPECT_FALSE(rec.Has("INTER reward"));
}

TEST_F(LocalAdNetworkTest, ARewardedShowThatPlaysToTheEndGrantsTheRewardJustBeforeItIsHidden) {
  net->SetDisplayPolicy(AdDisplayPolicy::AutoComplete);
  Started();
  Loaded(AdFormat::Rewarded, REWARDED);
  rec.lines.clear();
  net->ShowAd(AdFormat::Rewarded, REWARDED);
  // Seven seconds outlast the six that an AutoComplete show takes.
  Seconds(7);
  // The four lines are displayed, revenue, reward and hidden. Only the places of the last two are
  // checked, and the ASSERT keeps the indexing below within bounds.
  ASSERT_EQ(rec.lines.size(), 4u);
  auto frameOf = [](const std::string& l) { return l.substr(l.find('@')); };
  EXPECT_EQ(rec.lines[2].substr(0, 15), "REWARDED reward");
  EXPECT_EQ(rec.lines[3].substr(0, 15), "REWARDED hidden");
  // With this order, a listener that settles the outcome on the hidden report already knows
  // whether the reward was earned.
  EXPECT_EQ(frameOf(rec.lines[2]), frameOf(rec.lines[3])) << "the same frame, the reward first";
}

TEST_F(LocalAdNetworkTest, ShowsThatCannotHappenReportADisplayFailureAndScriptedShowsCanFailOrStaySilent) {
  Started();
  // Nothing has been loaded, so this show cannot happen. The failure still comes as an event in
  // the next frame, not as a result of the call.
  net->ShowAd(AdFormat::Rewarded, REWARDED);
  EXPECT_TRUE(rec.lines.size() == 1) << "only the start so far";
  Frames(1);
  EXPECT_TRUE(rec.Has("REWARDED display failed: the ad is not ready"));

  // The outcomes are used in order, one per ShowAd: the first show below fails to display and the
  // second stays silent.
  net->ScriptShows(AdFormat::Interstitial, {AdShowOutcome::DisplayFail, AdShowOutcome::Silent});
  Loaded(AdFormat::Interstitial, INTER);
  net->ShowAd(AdFormat::Interstitial, INTER);
  Frames(1);
  EXPECT_TRUE(rec.Has("INTER display failed: the ad could not be displayed"));
  EXPECT_FALSE(rec.Has("INTER displayed"));
  rec.lines.clear();
  Loaded(AdFormat::Interstitial, INTER);
  rec.lines.clear();
  net->ShowAd(AdFormat::Interstitial, INTER);
  // Thirty seconds are far longer than the five-second interstitial countdown, so a late displayed
  // or hidden report would have been seen.
  Seconds(30);
  EXPECT_TRUE(rec.lines.empty()) << "a silent network never answers";
  EXPECT_FALSE(net->activeShow());
}

TEST_F(LocalAdNetworkTest, TheBannerLoadsWhenCreatedAndAFreshOneIgnoresTheLoadOfTheOneBefore) {
  Started();
  net->CreateBanner(BANNER);
  net->SetBannerBackgroundColor(0, 0, 0, 0);
  // Showing a banner that is still loading is allowed, but it stays invisible until its load
  // arrives.
  net->ShowBanner(BANNER);
  EXPECT_FALSE(net->bannerVisible()) << "not loaded yet";
  Seconds(0.5f);
  net->DestroyBanner(BANNER);
  net->CreateBanner(BANNER);
  net->SetBannerBackgroundColor(0, 0, 0, 0);
  // This is 1.1 s after the first banner was created and 0.6 s after the second. With a load time
  // of about one second, the first banner's load would have arrived by now, while the second's is
  // due at about 1.5 s.
  Seconds(0.6f);
  EXPECT_FALSE(rec.Has("BANNER loaded")) << "the first banner's load went with it";
  net->ShowBanner(BANNER);
  // At 1.6 s the second load is in. The banner appears without another ShowBanner, so the request
  // made while it was loading was remembered.
  Seconds(0.5f);
  EXPECT_TRUE(rec.Has("BANNER loaded"));
  EXPECT_TRUE(net->bannerVisible());
  // Index 3 is the last of the four values given to SetBannerBackgroundColor.
  EXPECT_EQ(net->bannerBackground(3), 0);
  net->HideBanner(BANNER);
  EXPECT_FALSE(net->bannerVisible());
}

// The "ads" object of the services file; a bad file is one error naming it and no ads.
TEST(AdServicesSettings, ABadServicesFileIsOneErrorNamingItAndTheRunHasNoAds) {
  namespace fs = std::filesystem;
  // The three ids are kept without their enclosing braces, so a case can append another key. The
  // last id can also be swapped by cutting 18 characters, its 16 digits and two quotes.
  const std::string good =
      R"("bannerAdUnitId": "3f9a1c07b25e84d6", "interstitialAdUnitId": "a41e07c9d3b2f865", "rewardedAdUnitId": "7c2d95e1f04ab338")";
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // empty: valid
  } cases[] = {
      {"valid", "{\"ads\": {" + good + ", \"fillRate\": 0.75}}", ""},
      {"not json", "{\"ads\": {", "services.json: not valid JSON"},
      {"no ads", R"({"analytics": {}})", "services.json: no \"ads\" object"},
      {"ads not an object", R"({"ads": 3})", "services.json: \"ads\" must be an object"},
      {"short unit id",
       R"({"ads": {"bannerAdUnitId": "3f9a1c07b25e84d", "interstitialAdUnitId": "a41e07c9d3b2f865", "rewardedAdUnitId": "7c2d95e1f04ab338"}})",
       "services.json: \"ads.bannerAdUnitId\" must be an ad unit id of 16 hexadecimal digits (found \"3f9a1c07b25e84d\")"},
      {"unit id not hex", "{\"ads\": {" + good.substr(0, good.size() - 18) + "\"7c2d95e1f04ab33g\"}}",
       "services.json: \"ads.rewardedAdUnitId\" must be an ad unit id"},
      {"fill rate too high", "{\"ads\": {" + good + ", \"fillRate\": 1.5}}",
       "services.json: \"ads.fillRate\" must be a number from 0 to 1 (found 1.5)"},
      {"delay a text", "{\"ads\": {" + good + ", \"loadDelay\": \"1\"}}", "services.json: \"ads.loadDelay\" must be a number"},
  };
  // The process id keeps test runs that go on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("lo_ads_settings_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The asset roots are shared by the whole process, so they are kept here and put back after the
  // loop.
  const auto roots = Assets::Roots();
  Log::SetQuiet(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // engine reads it.
    std::ofstream(dir / "services.json") << c.text;
    Assets::SetRoots({dir.string()});
    // A new engine for each case makes AdServices read the file just written instead of keeping
    // the answer from the case before.
    Engine e;
    LogCapture log;
    AdNetwork* net = e.GetSubsystem<AdServices>().network();
    e.GetSubsystem<AdServices>().network();  // asked again: still one error
    if (*c.error) {
      EXPECT_EQ(net, nullptr);
      // With the count at exactly one, both texts checked below must be in the same message, and
      // the second network() call must have logged nothing.
      EXPECT_EQ(log.Count(LogLevel::Error), 1);
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "the game runs without ads"));
    } else {
      ASSERT_NE(net, nullptr);
      EXPECT_EQ(e.GetSubsystem<AdServices>().units().rewarded, "7c2d95e1f04ab338");
      EXPECT_FLOAT_EQ(e.GetSubsystem<AdServices>().localNetwork()->settings().fillRate, 0.75f);
      EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
  }
  Assets::SetRoots(roots);
  Log::SetQuiet(false);
  fs::remove_all(dir);
}

// No roots are set here, so the file is looked up under those the process already has. That is why
// the test above must restore them.
TEST(AdServicesSettings, TheShippedServicesFileGivesTheLocalNetwork) {
  LocalAdNetworkSettings s;
  std::string error;
  ASSERT_TRUE(AdServices::ReadSettings(s, error)) << error;
  EXPECT_EQ(s.interstitialAdUnitId.size(), 16u);
}

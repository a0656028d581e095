// The analytics sender: what reaches each service, with which parameters and
// when, driven through recording services whose availability check answers on
// a worker thread when the test lets it. The local stand-ins and the
// activation from the services settings are checked on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/common/AnalyticsServices.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/ads/IAdReadiness.h"
#include "game/ads/TelemetryActivator.h"
#include "game/ads/TelemetrySystem.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One call as a service received it. Keeping the parameters as text lets a test compare their
// order and types too: 0 and "0" differ here.
struct Sent {
  std::string service, name, parameters;  // parameters as JSON text
};

// Shared by both recorders, so the list also shows the order in which the two services were
// called.
struct Recording {
  std::vector<Sent> sent;
  // Empty until the sender starts its availability check; Answer then calls it.
  AnalyticsEventLog::CheckContinuation pending;
};

struct RecordingReport : AnalyticsReportService {
  Recording& r;
  explicit RecordingReport(Recording& rec) : r(rec) {}
  // Leaves no entry, so the counts in the tests cover events and revenue alone.
  void Activate(const AnalyticsConfiguration&) override {}
  void ReportEvent(const std::string& name, const std::string& json) override { r.sent.push_back({"report", name, json}); }
  // Revenue has no event name of its own, so it is recorded under "revenue". The ordered JSON
  // keeps the fields as listed, which lets a test compare the whole text.
  void ReportAdRevenue(const AdRevenueRecord& rec) override {
    r.sent.push_back({"report", "revenue",
                      nlohmann::ordered_json{{"adType", rec.adType == AnalyticsAdType::Rewarded ? "rewarded" : "interstitial"},
                                             {"adUnitId", rec.adUnitId},
                                             {"adUnitName", rec.adUnitName},
                                             {"placement", rec.adPlacementName},
                                             {"revenue", rec.revenue},
                                             {"currency", rec.currency},
                                             {"precision", rec.precision}}
                          .dump()});
  }
};

struct RecordingLog : AnalyticsEventLog {
  Recording& r;
  explicit RecordingLog(Recording& rec) : r(rec) {}
  // Holds the answer back instead of giving it, so that a test can send events while the check is
  // still open. There is no check object to keep alive, hence the null result.
  std::unique_ptr<AnalyticsAvailabilityCheck> CheckAvailability(CheckContinuation c) override {
    r.pending = std::move(c);
    return nullptr;
  }
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override {
    // Starts as an object because a default JSON value is null: an event without parameters must
    // come out as {} and not as null.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // The visitor assigns whichever type the parameter holds, so a number stays a number and a
    // text stays quoted.
    for (auto& q : params) std::visit([&](auto& v) { p[q.name] = v; }, q.value);
    r.sent.push_back({"events", name, p.dump()});
  }
};

// The two flags are independent, so a test can tell which kind of ad the sender asked about.
struct Ads : IAdReadiness {
  bool rewarded = false, inter = false;
  bool IsRewardedReady() const override { return rewarded; }
  bool IsInterstitialReady() const override { return inter; }
};

struct TelemetryFixture : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("telemetry");
  Recording rec;
  Ads ads;
  TelemetrySystem* telemetry = nullptr;

  // The recording services go in before the sender is added. Adding it starts the availability
  // check without a frame being run, and that check has to land in the recorder.
  void SetUp() override {
    auto& s = engine.GetSubsystem<AnalyticsServices>();
    s.SetReportService(std::make_unique<RecordingReport>(rec));
    s.SetEventLog(std::make_unique<RecordingLog>(rec));
    telemetry = scene->CreateObject("TelemetrySystem")->AddComponent<TelemetrySystem>();
    IAdReadiness::Register(&ads);
  }
  // The registry was given a pointer to a member of this fixture, so it is taken back before the
  // member is destroyed.
  void TearDown() override { IAdReadiness::Unregister(&ads); }
  // The check's answer arrives on a worker thread, as the service would send it.
  void Answer(AnalyticsAvailability status) {
    ASSERT_TRUE(rec.pending) << "no availability check was started";
    // Joining before the return means the answer has been handled when the caller goes on, and
    // that the recording is not touched by two threads at once. It also keeps the by-reference
    // capture of status valid.
    std::thread([&] { rec.pending(status); }).join();
  }
  void Online(bool on) { engine.GetSubsystem<PlatformServices>().SetInternetReachable(on); }
};

TEST_F(TelemetryFixture, EventsBeforeTheCheckAnswersAreDroppedLaterOnesReachBothServices) {
  telemetry->SendTelemetry("playtime_scary_1min");
  telemetry->SendVideoAdsWatch(AdType::Inter, "");
  EXPECT_TRUE(rec.sent.empty());
  Answer(AnalyticsAvailability::Available);
  telemetry->SendTelemetry("playtime_scary_2min");
  telemetry->SendTelemetry("choice", "slot", "b");
  // Two events went out after the answer, each to two services; the two sent before it are not
  // kept for later.
  ASSERT_EQ(rec.sent.size(), 4u);
  // The event log is called first, then the report service. Without parameters the first records
  // {} and the second an empty text, hence the trailing space in the next expectation.
  EXPECT_EQ(rec.sent[0].service + " " + rec.sent[0].name + " " + rec.sent[0].parameters, "events playtime_scary_2min {}");
  EXPECT_EQ(rec.sent[1].service + " " + rec.sent[1].name + " " + rec.sent[1].parameters, "report playtime_scary_2min ");
  EXPECT_EQ(rec.sent[2].parameters, R"({"slot":"b"})");
  EXPECT_EQ(rec.sent[3].parameters, R"({"slot":"b"})");
}

// One row of the table below. The label becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct VideoCase {
  const char* label;
  bool online, rewardedReady, interReady;
  AdType type;
  const char* placement;
  // Two expected texts, because the connection goes to the event log as text and to the report
  // service as a number.
  const char* eventsParameters;
  const char* reportParameters;
};

class VideoAdParameters : public TelemetryFixture, public ::testing::WithParamInterface<VideoCase> {};

// Traced for RewardedOffline: both ads are ready, but the connection is down, so the result is
// "not_available" with connection "0" for the event log and 0 for the report. The placement
// AddPlayerHealth arrives in lower case.
TEST_P(VideoAdParameters, FourParametersInOrderConnectionAsTextAndAsNumber) {
  const VideoCase& c = GetParam();
  Answer(AnalyticsAvailability::Available);
  Online(c.online);
  ads.rewarded = c.rewardedReady;
  ads.inter = c.interReady;
  telemetry->SendVideoAdsAvailable(c.type, c.placement);
  ASSERT_EQ(rec.sent.size(), 2u);
  EXPECT_EQ(rec.sent[0].name, "video_ads_available");
  EXPECT_EQ(rec.sent[0].parameters, c.eventsParameters);
  EXPECT_EQ(rec.sent[1].name, "video_ads_available");
  EXPECT_EQ(rec.sent[1].parameters, c.reportParameters);
}

// The rows separate the conditions for "success": a ready ad without a connection fails, and so
// does a connection with only the other kind of ad ready. A banner is judged by the interstitial
// flag: with just the rewarded one ready it is "not_available".
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoAdParameters,
    ::testing::Values(
        VideoCase{"RewardedOffline", false, true, true, AdType::Rewarded, "AddPlayerHealth",
                  R"({"ad_type":"rewarded","placement":"addplayerhealth","result":"not_available","connection":"0"})",
                  R"({"ad_type":"rewarded","placement":"addplayerhealth","result":"not_available","connection":0})"},
        VideoCase{"InterstitialReady", true, false, true, AdType::Inter, "",
                  R"({"ad_type":"interstitial","placement":"","result":"success","connection":"1"})",
                  R"({"ad_type":"interstitial","placement":"","result":"success","connection":1})"},
        // Readiness is that of the kind asked about: a ready interstitial does not make a rewarded one ready.
        VideoCase{"RewardedNotLoaded", true, false, true, AdType::Rewarded, "SwitchBGMusic",
                  R"({"ad_type":"rewarded","placement":"switchbgmusic","result":"not_available","connection":"1"})",
                  R"({"ad_type":"rewarded","placement":"switchbgmusic","result":"not_available","connection":1})"},
        VideoCase{"BannerCountsAsInterstitial", true, true, false, AdType::Banner, "",
                  R"({"ad_type":"interstitial","placement":"","result":"not_available","connection":"1"})",
                  R"({"ad_type":"interstitial","placement":"","result":"not_available","connection":1})"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TelemetryFixture, WithNoAdSideRegisteredNoAdIsReady) {
  // TearDown unregisters the same pointer again, so a repeated call has to stay harmless.
  IAdReadiness::Unregister(&ads);
  Answer(AnalyticsAvailability::Available);
  telemetry->SendVideoAdsStarted(AdType::Inter, "");
  ASSERT_EQ(rec.sent.size(), 2u);
  EXPECT_NE(rec.sent[0].parameters.find(R"("result":"not_available")"), std::string::npos);
}

TEST_F(TelemetryFixture, AFailedCheckLogsItsStatusDropsEventsButRevenueIsStillReported) {
  // Created before the answer arrives, so that the error the answer causes is captured.
  LogCapture log;
  Answer(AnalyticsAvailability::UnavailableOther);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UnavailableOther"));
  telemetry->SendTelemetry("playtime_scary_1min");
  telemetry->SendVideoAdsAvailable(AdType::Rewarded, "AddPlayerHealth");
  // The failed check silences both services for ordinary events, not just the event log.
  EXPECT_TRUE(rec.sent.empty());

  // The amount 0.0125 is followed below into both records: as "value" in the event log and as
  // "revenue" in the report.
  AdImpression imp{0.0125, "house_network", "rewarded-unit-7", "REWARDED", "AddPlayerHealth", "estimated"};
  TelemetrySystem::OnRewardedAdRevenuePaidEvent("0123456789abcdef", imp);
  ASSERT_EQ(rec.sent.size(), 2u);
  EXPECT_EQ(rec.sent[0].service + " " + rec.sent[0].name, "events ad_impression");
  // Parsed and read by key, so the order of these parameters is left open, unlike in the exact
  // text compared for the report.
  auto p = nlohmann::json::parse(rec.sent[0].parameters);
  EXPECT_EQ(p["ad_source"], "house_network");
  EXPECT_EQ(p["ad_unit_name"], "rewarded-unit-7");
  EXPECT_EQ(p["ad_format"], "REWARDED");
  EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.0125);
  // The impression carries no currency; the sender adds it.
  EXPECT_EQ(p["currency"], "USD");
  // Checked for presence alone, because the platform name comes from an activation that this
  // fixture does not run.
  EXPECT_TRUE(p.contains("ad_platform"));
  // The id is the first argument of the call, while the unit name comes from the impression;
  // swapping the two would show here.
  EXPECT_EQ(rec.sent[1].parameters,
            R"({"adType":"rewarded","adUnitId":"0123456789abcdef","adUnitName":"rewarded-unit-7",)"
            R"("placement":"AddPlayerHealth","revenue":0.0125,"currency":"USD","precision":"estimated"})");
}

TEST_F(TelemetryFixture, ImpressionTableKeepsNumbersAndTextsAndSkipsOtherValues) {
  // Six entries go in and four come out: the empty value and the bool are dropped. 1.5 and 2.25
  // are exact in binary, so they print unchanged; 0.1f widened to double would not. The text is
  // wrapped in std::string because a bare literal would be stored as a const char pointer.
  TelemetrySystem::SendImpression({{"i", 3}, {"f", 1.5f}, {"s", std::string("x")}, {"none", std::any()},
                                   {"flag", true}, {"d", 2.25}});
  // No answer was given in this test, so the impression does not wait for the availability check.
  ASSERT_EQ(rec.sent.size(), 1u);
  EXPECT_EQ(rec.sent[0].parameters, R"({"i":3,"f":1.5,"s":"x","d":2.25})");
}

TEST_F(TelemetryFixture, ASecondSenderRemovesItselfButTheFirstStaysInstance) {
  auto* second = scene->CreateObject("Another")->AddComponent<TelemetrySystem>();
  // The second sender is gone once a frame has run, so the checks come after it.
  engine.Frame(1.0f / 60);
  EXPECT_EQ(TelemetrySystem::Instance(), telemetry);
  // Looks the component up afresh instead of using the pointer from above, which may no longer
  // point to a live object. The object itself stays; losing it would make this line dereference
  // null.
  EXPECT_EQ(scene->Find("Another")->GetComponent<TelemetrySystem>(), nullptr);
  (void)second;
}

// The local stand-ins behind a real activation from a services settings file.
struct LocalServicesTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("lo_telemetry_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Copied before a test adds its own root, so that TearDown can restore the exact list.
  std::vector<std::string> roots = Assets::Roots();
  void SetUp() override {
    // Clears leftovers of an earlier run under the same name, whose journal lines would otherwise
    // be counted.
    fs::remove_all(dir);
    fs::create_directories(dir / "assets");
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    // The roots go back first, so that none of them points to a deleted directory.
    Assets::SetRoots(roots);
    fs::remove_all(dir);
  }
  // Call before RunSender, which reads the settings during activation. A second call replaces the
  // file's content but adds the root once more, so a loop has to restore the roots itself.
  void Settings(const std::string& text) {
    std::ofstream(dir / "assets" / "services.json") << text;
    Assets::AddRootFront((dir / "assets").string());
  }
  // Reads the whole journal in file order. Without a journal file the result is empty; a line that
  // is not valid JSON throws and fails the test. The ordered type keeps the keys as they were
  // written.
  std::vector<nlohmann::ordered_json> Lines() {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream f(dir / "data" / AnalyticsServices::JOURNAL_FILE);
    for (std::string line; std::getline(f, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
  }
  // A sender, once its check (answering on its own worker thread) has been heard or plainly will not succeed.
  void RunSender(const std::function<void(TelemetrySystem&)>& send) {
    // Local to this function, so the engine and its services are gone before a test reads the
    // journal with Lines.
    Engine engine;
    // Set ahead of the activation, which already writes a journal line.
    engine.GetSubsystem<PlatformServices>().SetDataDirectory((dir / "data").string());
    Scene* scene = engine.CreateEmptyScene("telemetry");
    // Runs before the sender exists, so that its availability check meets activated services.
    TelemetryActivator::Activate();
    auto* t = scene->CreateObject("TelemetrySystem")->AddComponent<TelemetrySystem>();
    // A steady clock keeps the 10 s limit independent of changes to the system time.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends when the sender may send or the limit is reached. It does not wait at all if there is
    // no journal path or the test expects no answer.
    while (!t->canUseAnalytics() && std::chrono::steady_clock::now() < until &&
           !engine.GetSubsystem<AnalyticsServices>().journal().path().empty() && expectAnswer)
      std::this_thread::yield();
    // Runs even if the wait timed out, so the callback has to check canUseAnalytics itself.
    send(*t);
  }
  bool expectAnswer = true;
};

TEST_F(LocalServicesTest, EachEventIsOneJsonLineWithTimeServiceNameAndParametersInOrder) {
  // The extra "ads" section shows that other sections beside "analytics" do not disturb the
  // activation.
  Settings(R"({"ads": {"other": 1}, "analytics": {"apiKey": "5c291eaa-c969-47ac-bd61-b526ae86014c", "adPlatform": "house"}})");
  RunSender([](TelemetrySystem& t) {
    ASSERT_TRUE(t.canUseAnalytics());
    t.SendVideoAdsWatch(AdType::Rewarded, "AddPlayerHealth");
  });
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);  // activation, then the event to each service
  EXPECT_EQ(lines[0]["name"], "activate");
  EXPECT_EQ(lines[0]["parameters"]["firstActivationIsUpdate"], false);
  EXPECT_EQ(lines[0].dump().find("5c291eaa"), std::string::npos) << "the API key is never written out";
  std::vector<std::string> keys;
  for (auto& [k, v] : lines[1].items()) keys.push_back(k);
  // Comparing the full list fails on an extra key as well as on a changed order.
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "service", "name", "parameters"}));
  EXPECT_EQ(lines[1]["service"], "events");
  // No ad side is registered in this fixture, so the result is "not_available" although the
  // connection is up.
  EXPECT_EQ(lines[1]["parameters"].dump(),
            R"({"ad_type":"rewarded","placement":"addplayerhealth","result":"not_available","connection":"1"})");
  EXPECT_EQ(lines[2]["service"], "report");
  EXPECT_EQ(lines[2]["parameters"]["connection"], 1);
  EXPECT_EQ(TelemetryActivator::adPlatform(), "house");
}

TEST_F(LocalServicesTest, ABadSettingsFileIsOneErrorNamingItAndAnalyticsStaysOff) {
  // Without this each of the four files could hold the loop in RunSender until its 10 s limit.
  expectAnswer = false;
  // In order: text that is not JSON, a malformed key, an absent adPlatform, and valid JSON whose
  // top level is an array instead of an object.
  for (const char* bad : {"{not json", R"({"analytics": {"apiKey": "not-a-uuid", "adPlatform": "house"}})",
                          R"({"analytics": {"apiKey": "5c291eaa-c969-47ac-bd61-b526ae86014c"}})", R"([1, 2])"}) {
    SCOPED_TRACE(bad);
    Settings(bad);
    // A fresh capture per file, so that the counts below start from zero.
    LogCapture log;
    RunSender([](TelemetrySystem& t) {
      EXPECT_FALSE(t.canUseAnalytics());
      t.SendTelemetry("playtime_scary_1min");
      // Revenue gets past a failed availability check in the earlier test; here, with no
      // activation, it must leave no line either.
      TelemetrySystem::OnRewardedAdRevenuePaidEvent("u", AdImpression{});
    });
    int fileErrors = 0;
    for (auto& l : log.Lines())
      fileErrors += l.level == LogLevel::Error && l.text.find("services.json") != std::string::npos;
    // Together with the next check this proves that the single error logged is the one naming the
    // file.
    EXPECT_EQ(fileErrors, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one error, naming the file";
    // Not even the activation line is there. The directory is shared by the four rounds, so a line
    // from an earlier one would show up too.
    EXPECT_TRUE(Lines().empty());
    // Undoes the root added by Settings, so that the next round does not stack another copy.
    Assets::SetRoots(roots);
  }
}

}  // namespace

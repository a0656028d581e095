#pragma once
// Sends the game's analytics events to both services: plain named events (the
// playtime minutes), the three video-ad events with their four parameters, and
// the revenue of every paid ad impression. Named and video-ad events go out only
// once the event log's availability check has answered "available"; whatever is
// sent before that is dropped. Revenue does not wait for the check.
#include <any>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/common/AdImpression.h"
#include "engine/platform/common/AnalyticsServices.h"
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"
#include "game/ads/AdType.h"

class TelemetrySystem : public engine::Component, public engine::SingleInstance<TelemetrySystem> {
  LO_COMPONENT(TelemetrySystem)
 public:
  static constexpr const char* AD_IMPRESSION = "ad_impression";
  static constexpr const char* INTER_TYPE = "interstitial";
  static constexpr const char* REWARD_TYPE = "rewarded";
  static constexpr const char* VIDEO_ADS_AVAILABLE = "video_ads_available";
  static constexpr const char* VIDEO_ADS_STARTED = "video_ads_started";
  static constexpr const char* VIDEO_ADS_WATCH = "video_ads_watch";
  // Name and value; int, long, long long, float, double and text values are sent, others skipped.
  using ImpressionTable = std::vector<std::pair<std::string, std::any>>;

  // Registers (a second live sender removes itself) and starts the availability check either way.
  void Awake() override;
  // Waits for a check still under way, so its answer never reaches a dead sender.
  void OnDestroy() override;

  void SendTelemetry(const std::string& eventName);
  void SendTelemetry(const std::string& eventName, const std::string& parameterName,
                     const std::string& parameterValue);
  void SendVideoAdsAvailable(AdType type, const std::string& placement);
  void SendVideoAdsStarted(AdType type, const std::string& placement);
  void SendVideoAdsWatch(AdType type, const std::string& placement);
  void SendVideoAds(const std::string& eventName, AdType type, const std::string& placement);
  static void SendImpression(const ImpressionTable& parameters);

  // Subscribed by the ad formats to their paid-impression reports.
  static void OnInterstitialAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdImpression& impression);
  static void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdImpression& impression);
  static void OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdImpression& impression, AdType type);
  static engine::AnalyticsAdType GetTypeADSTelemetry(AdType type);

  bool canUseAnalytics() const { return _canUseAnalytics; }

 private:
  // Written once, false to true, by the check's worker thread; read on the main thread.
  std::atomic<bool> _canUseAnalytics{false};
  std::unique_ptr<engine::AnalyticsAvailabilityCheck> _check;
};

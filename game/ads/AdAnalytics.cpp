#include "game/ads/AdAnalytics.h"

#include "engine/core/Log.h"

// NOT WIRED YET: the analytics sender (TelemetrySystem) is being built on its
// own branch. Until it lands these only log what they would send.
namespace AdAnalytics {
namespace {
void Pending(const std::string& what) { engine::Log::Message("Ads", "analytics not wired yet: " + what); }
}  // namespace

void SendVideoAdsAvailable(AdType type, const std::string& placement) {
  Pending(std::string("video_ads_available ") + AdTypeName(type) + " \"" + placement + "\"");
}
void SendVideoAdsStarted(AdType type, const std::string& placement) {
  Pending(std::string("video_ads_started ") + AdTypeName(type) + " \"" + placement + "\"");
}
void SendVideoAdsWatch(AdType type, const std::string& placement) {
  Pending(std::string("video_ads_watch ") + AdTypeName(type) + " \"" + placement + "\"");
}
void InterstitialRevenuePaid(const std::string& adUnitId, const engine::AdImpression&) {
  Pending("interstitial revenue of " + adUnitId);
}
void RewardedRevenuePaid(const std::string& adUnitId, const engine::AdImpression&) {
  Pending("rewarded revenue of " + adUnitId);
}
}  // namespace AdAnalytics

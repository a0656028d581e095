#include "game/ads/AdAnalytics.h"

#include "game/ads/TelemetrySystem.h"

// The sender belongs to the scene and comes again with every load; with none
// (a scene without analytics) the video-ad events go nowhere. Revenue does not
// need the sender.
namespace AdAnalytics {
void SendVideoAdsAvailable(AdType type, const std::string& placement) {
  if (TelemetrySystem* t = TelemetrySystem::Instance()) t->SendVideoAdsAvailable(type, placement);
}
void SendVideoAdsStarted(AdType type, const std::string& placement) {
  if (TelemetrySystem* t = TelemetrySystem::Instance()) t->SendVideoAdsStarted(type, placement);
}
void SendVideoAdsWatch(AdType type, const std::string& placement) {
  if (TelemetrySystem* t = TelemetrySystem::Instance()) t->SendVideoAdsWatch(type, placement);
}
void InterstitialRevenuePaid(const std::string& adUnitId, const engine::AdImpression& impression) {
  TelemetrySystem::OnInterstitialAdRevenuePaidEvent(adUnitId, impression);
}
void RewardedRevenuePaid(const std::string& adUnitId, const engine::AdImpression& impression) {
  TelemetrySystem::OnRewardedAdRevenuePaidEvent(adUnitId, impression);
}
}  // namespace AdAnalytics

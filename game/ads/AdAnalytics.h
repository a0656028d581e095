#pragma once
// Where the ad side reports to analytics (TelemetrySystem): the three
// video-ad events and the revenue of paid impressions. Every such call of the
// ad flow and the facade goes through here.
#include <string>

#include "engine/platform/common/AdNetwork.h"
#include "game/ads/AdType.h"

namespace AdAnalytics {
void SendVideoAdsAvailable(AdType type, const std::string& placement);
void SendVideoAdsStarted(AdType type, const std::string& placement);
void SendVideoAdsWatch(AdType type, const std::string& placement);
void InterstitialRevenuePaid(const std::string& adUnitId, const engine::AdImpression& impression);
void RewardedRevenuePaid(const std::string& adUnitId, const engine::AdImpression& impression);
}  // namespace AdAnalytics

#pragma once
// Our local ad network with short delays, for tests: it starts in 0.5 s, loads
// in 1 s, and its interstitial and rewarded screens last 5 and 6 s.
#include "engine/platform/common/LocalAdNetwork.h"

namespace adtestsettings {

constexpr const char* INTER_UNIT = "a41e07c9d3b2f865";
constexpr const char* REWARDED_UNIT = "7c2d95e1f04ab338";
constexpr const char* BANNER_UNIT = "3f9a1c07b25e84d6";

inline engine::LocalAdNetworkSettings ShortSettings() {
  engine::LocalAdNetworkSettings s;
  s.bannerAdUnitId = BANNER_UNIT;
  s.interstitialAdUnitId = INTER_UNIT;
  s.rewardedAdUnitId = REWARDED_UNIT;
  s.initializeDelay = 0.5f;
  s.loadDelay = 1.0f;
  s.interstitialSeconds = 5;
  s.rewardedSeconds = 6;
  return s;
}

}  // namespace adtestsettings

#pragma once
// The interstitial ad unit.
#include "game/ads/FullScreenAdMediator.h"

class InterstitialMediator : public FullScreenAdMediator {
 public:
  InterstitialMediator(engine::AdNetwork* network, std::string adId)
      : FullScreenAdMediator(network, engine::AdFormat::Interstitial, std::move(adId), "Interstitial") {}
  // Shows the loaded ad; `onAdClosed` runs when it has gone (or at once when
  // it cannot be shown).
  void Show(std::function<void()> onAdClosed) { ShowWith(std::move(onAdClosed), nullptr); }
};

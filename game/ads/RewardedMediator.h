#pragma once
// The rewarded ad unit: a show also carries the callback for its reward, which
// stays valid until the ad has gone, so a reward reported just before the ad
// leaves the screen is granted.
#include "game/ads/FullScreenAdMediator.h"

class RewardedMediator : public FullScreenAdMediator {
 public:
  RewardedMediator(engine::AdNetwork* network, std::string adId)
      : FullScreenAdMediator(network, engine::AdFormat::Rewarded, std::move(adId), "Rewarded") {}
  void Show(std::function<void()> onRewardGranted, std::function<void()> onAdClosed) {
    ShowWith(std::move(onAdClosed), std::move(onRewardGranted));
  }
  // The reward's label and amount are not used.
  void OnRewardReceived() {
    if (_onRewardGranted) _onRewardGranted();
  }

 protected:
  void Subscribe(engine::AdFormatEvents& ev) override {
    FullScreenAdMediator::Subscribe(ev);
    _connections.emplace_back(ev.rewardReceived,
                              ev.rewardReceived.Subscribe([this](const std::string& u, const engine::AdReward&) {
                                if (u == _adId) OnRewardReceived();
                              }));
  }
};

#pragma once
// The ad facade of the ad flow, over our own local ad network: it starts the
// network, loads the three formats, shows an ad behind a readiness check and
// a time-out guard, and reports the end of every ad back to the flow through
// its events. It also passes the network's revenue reports to analytics.
//
// It answers analytics' readiness question while it lives.
//
// Every show has its own number, and its end step runs once: an ad that timed
// out and then really closes is one closed ad, not two.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "game/ads/AdType.h"
#include "game/ads/BannerMediator.h"
#include "game/ads/IAdReadiness.h"
#include "game/ads/InterstitialMediator.h"
#include "game/ads/RewardedMediator.h"

class ADSManager;

class LocalADS : public IAdReadiness {
 public:
  // Seconds of real time a started ad may stay off the screen before it
  // counts as timed out. While the ad is on the screen the guard waits, as a
  // phone pauses the game behind a full-screen ad.
  static constexpr float AdTimeout = 10;

  LocalADS();
  ~LocalADS();
  LocalADS(const LocalADS&) = delete;
  LocalADS& operator=(const LocalADS&) = delete;

  engine::Event<const std::string&> OnRewardedAdCompleted;
  engine::Event<> OnInterstitialAdClosed;
  engine::Event<> OnRewardedAdClosed;

  // Sets the host of the facade's sequences, then InitializeAdSDK.
  void Init(ADSManager* host);
  void InitializeAdSDK();
  bool HasInternet() const;
  bool IsAdReady(AdType type) const;
  void ShowInterstitial();
  void ShowRewarded(const std::string& rewardKey);
  engine::Sequence ShowAdWithTimeout(AdType type, std::function<void()> showAction);
  engine::Sequence EndAdShow(AdType type, int show);
  void HandleAdNotReady(AdType type);
  void HandleAdTimeout(AdType type);
  // A show that found the format not ready loads it again, even once the
  // automatic retries have given up.
  void LoadOnDemand(AdType type);
  void ShowBanner();
  void HideBanner();
  void LoadBanner();
  void DestroyBanner();
  void SubscribeToRevenueEvents();
  void UnsubscribeFromEvents();
  // The frame's game time for the banner's refresh. Nothing calls it.
  void Tick(float deltaTime);
  // Drops the revenue subscriptions and the banner.
  void Teardown();

  // What analytics asks when it reports a video-ad event.
  bool IsRewardedReady() const override { return IsAdReady(AdType::Rewarded); }
  bool IsInterstitialReady() const override { return IsAdReady(AdType::Inter); }

  bool isShowingAd() const { return _isShowingAd; }
  bool isCloseADStarted() const { return _isCloseADStarted; }
  BannerMediator* banner() const { return _banner.get(); }
  InterstitialMediator* interstitial() const { return _interstitial.get(); }
  RewardedMediator* rewarded() const { return _rewarded.get(); }

 private:
  engine::Sequence LoadingSequence();
  void Start(engine::Sequence s);
  bool ShowEnded(int show) const { return show <= _endedShow; }

  engine::Ref<ADSManager> _adsManager;
  engine::AdNetwork* _network = nullptr;
  std::unique_ptr<BannerMediator> _banner;
  std::unique_ptr<InterstitialMediator> _interstitial;
  std::unique_ptr<RewardedMediator> _rewarded;
  bool _isShowingAd = false;
  bool _isCloseADStarted = false;
  int _show = 0;       // the number of the last show started
  int _endedShow = 0;  // every show up to this one has had its end step
  bool _adOnScreen = false;
  std::vector<engine::ScopedConnection> _connections;
  std::vector<engine::ScopedConnection> _revenue;
};

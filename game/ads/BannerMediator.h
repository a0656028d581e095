#pragma once
// The banner's ad unit: its load state, its retries and the network's banner
// reports. A failed load is retried at once, up to three times in a row; the
// count starts over only when a load succeeds.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/common/AdNetwork.h"

class BannerMediator {
 public:
  static constexpr int MaxRetryCount = 3;
  static constexpr float _refreshInterval = 30;

  // `network` may be null (no ads this run): nothing ever loads.
  BannerMediator(engine::AdNetwork* network, std::string adId);
  BannerMediator(const BannerMediator&) = delete;
  BannerMediator& operator=(const BannerMediator&) = delete;

  bool IsReady() const { return _isLoaded; }
  void Load();
  void CreateAdaptiveBanner();
  void Show();
  void Hide();
  void Destroy();
  void Reload();
  // The frame's game time; only a shown, loaded banner counts towards its refresh.
  void Tick(float deltaTime);

  void OnAdLoaded();
  void OnAdLoadFailed(const engine::AdError& error);

  const std::string& AdId() const { return _adId; }
  bool isLoading() const { return _isLoading; }
  bool isShowing() const { return _isShowing; }
  int currentRetryCount() const { return _currentRetryCount; }

 private:
  engine::AdNetwork* _network;
  std::string _adId;
  bool _isLoaded = false;
  bool _isLoading = false;
  bool _isShowing = false;
  int _currentRetryCount = 0;
  float _refreshTimer = 0;
  bool _subscribed = false;
  std::vector<engine::ScopedConnection> _connections;
};

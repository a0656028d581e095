#pragma once
// What the interstitial and the rewarded unit share: the load state, the
// retries after failed loads (at once, up to three in a row; the count starts
// over on a successful load), the callbacks of the show on screen and the
// network's reports for the unit. The two formats differ only in their texts
// and in the reward.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/common/AdNetwork.h"

class FullScreenAdMediator {
 public:
  static constexpr int MaxRetryCount = 3;

  FullScreenAdMediator(const FullScreenAdMediator&) = delete;
  FullScreenAdMediator& operator=(const FullScreenAdMediator&) = delete;
  virtual ~FullScreenAdMediator() = default;

  // The network has an ad loaded for the unit.
  bool IsReady() const;
  // Once: subscribes to the unit's reports, then loads.
  void Load();
  void LoadAd();

  void OnAdLoaded();
  void OnAdLoadFailed(const engine::AdError& error);
  void OnAdHidden();
  void OnAdDisplayFailed(const engine::AdError& error);
  // The facade gave up on a show the network never answered: the unit is free
  // again and loads a new ad. A reward that still comes for it is granted.
  void Abandon();

  const std::string& AdId() const { return _adId; }
  bool isLoading() const { return _isLoading; }
  bool isShowing() const { return _isShowing; }
  int currentRetryCount() const { return _currentRetryCount; }

 protected:
  // `label` starts the log lines: "Interstitial" or "Rewarded".
  FullScreenAdMediator(engine::AdNetwork* network, engine::AdFormat format, std::string adId, std::string label);
  void ShowWith(std::function<void()> onAdClosed, std::function<void()> onRewardGranted);
  virtual void Subscribe(engine::AdFormatEvents& ev);

  engine::AdNetwork* _network;
  engine::AdFormat _format;
  std::string _adId;
  std::string _label;
  bool _isLoading = false;
  bool _isShowing = false;
  int _currentRetryCount = 0;
  bool _subscribed = false;
  std::function<void()> _onAdClosed;
  std::function<void()> _onRewardGranted;
  std::vector<engine::ScopedConnection> _connections;
};

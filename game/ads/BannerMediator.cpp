/*
 * Loads, shows and refreshes one banner unit. Load asks the network for it, and the outcome comes
 * back through the subscribed events into OnAdLoaded or OnAdLoadFailed, which settle the flags
 * that Show and Tick go by. Loading and showing are separate steps: a finished load does not put
 * the banner up, a call of Show does.
 */
#include "game/ads/BannerMediator.h"

#include "engine/core/Log.h"

namespace {
constexpr const char* TAG = "Ads";
}

BannerMediator::BannerMediator(engine::AdNetwork* network, std::string adId)
    : _network(network), _adId(std::move(adId)) {}

void BannerMediator::Load() {
  if (_isLoading || !_network) return;
  // Set before the request, so that a report arriving while CreateBanner still runs can clear it.
  _isLoading = true;
  if (!_subscribed) {
    // Destroy leaves the subscriptions in place; subscribing again on a later Load would handle
    // each report twice.
    _subscribed = true;
    auto& ev = _network->events(engine::AdFormat::Banner);
    _connections.emplace_back(ev.loaded, ev.loaded.Subscribe([this](const std::string& unit) {
      if (unit == _adId) OnAdLoaded();
    }));
    _connections.emplace_back(ev.loadFailed,
                              ev.loadFailed.Subscribe([this](const std::string& unit, const engine::AdError& e) {
                                if (unit == _adId) OnAdLoadFailed(e);
                              }));
  }
  CreateAdaptiveBanner();
}

void BannerMediator::CreateAdaptiveBanner() {
  if (!_network) return;
  _network->CreateBanner(_adId);
  _network->SetBannerBackgroundColor(0, 0, 0, 0);
}

void BannerMediator::OnAdLoaded() {
  _isLoaded = true;
  _isLoading = false;
  _currentRetryCount = 0;
  engine::Log::Message(TAG, "Banner loaded");
}

void BannerMediator::OnAdLoadFailed(const engine::AdError& error) {
  _isLoaded = false;
  // Load returns while this is set, so it has to be cleared before the retry below.
  _isLoading = false;
  // The first three failures find a count of 0, 1 and 2 and retry; the fourth finds 3 and stops.
  if (_currentRetryCount > MaxRetryCount - 1) {
    engine::Log::Error(TAG, "Banner failed to load: " + error.message);
    return;
  }
  _currentRetryCount += 1;
  engine::Log::Message(TAG, "Banner load failed, retrying (" + std::to_string(_currentRetryCount) + "/" +
                                std::to_string(MaxRetryCount) + ")");
  Load();
}

void BannerMediator::Show() {
  if (_isLoaded) {
    if (!_isShowing && _network) {
      _isShowing = true;
      _network->ShowBanner(_adId);
    }
  } else if (!_isLoading) {
    Load();  // shown at the next Show once it has loaded
  }
}

void BannerMediator::Hide() {
  if (!_isShowing) return;
  _isShowing = false;
  if (_network) _network->HideBanner(_adId);
}

void BannerMediator::Destroy() {
  if (_network) _network->DestroyBanner(_adId);
  _isLoaded = false;
  _isLoading = false;
  _isShowing = false;
}

void BannerMediator::Tick(float deltaTime) {
  if (!_isShowing || !_isLoaded) return;
  // Hide does not reset the timer: 20 seconds shown, a pause and 10 more reach the 30 of the
  // interval.
  _refreshTimer += deltaTime;
  if (_refreshTimer >= _refreshInterval) {
    _refreshTimer = 0;
    Reload();
  }
}

void BannerMediator::Reload() {
  engine::Log::Message(TAG, "Refreshing banner...");
  Destroy();
  Load();
  Show();
}

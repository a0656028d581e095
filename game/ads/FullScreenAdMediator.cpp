/*
 * Takes one full-screen ad unit through load, show and reload. Load subscribes to the format's
 * events and requests an ad; ShowWith stores the caller's callbacks and shows it. A hidden or
 * failed display ends in OnAdHidden, which runs the end callback and requests the next ad, so the
 * unit refills itself after a show. _isLoading keeps requests from overlapping, and _isShowing
 * keeps a second show from replacing the callbacks of the first.
 */
#include "game/ads/FullScreenAdMediator.h"

#include "engine/core/Log.h"

namespace {
constexpr const char* TAG = "Ads";
}

FullScreenAdMediator::FullScreenAdMediator(engine::AdNetwork* network, engine::AdFormat format, std::string adId,
                                           std::string label)
    : _network(network), _format(format), _adId(std::move(adId)), _label(std::move(label)) {}

bool FullScreenAdMediator::IsReady() const { return _network && _network->IsAdReady(_format, _adId); }

void FullScreenAdMediator::Subscribe(engine::AdFormatEvents& ev) {
  // The events belong to the format, not to the unit, so reports for other units are filtered out
  // here.
  auto mine = [this](const std::string& unit) { return unit == _adId; };
  _connections.emplace_back(ev.loaded, ev.loaded.Subscribe([this, mine](const std::string& u) {
    if (mine(u)) OnAdLoaded();
  }));
  _connections.emplace_back(ev.loadFailed,
                            ev.loadFailed.Subscribe([this, mine](const std::string& u, const engine::AdError& e) {
                              if (mine(u)) OnAdLoadFailed(e);
                            }));
  _connections.emplace_back(ev.hidden, ev.hidden.Subscribe([this, mine](const std::string& u) {
    if (mine(u)) OnAdHidden();
  }));
  _connections.emplace_back(ev.displayFailed,
                            ev.displayFailed.Subscribe([this, mine](const std::string& u, const engine::AdError& e) {
                              if (mine(u)) OnAdDisplayFailed(e);
                            }));
}

void FullScreenAdMediator::Load() {
  if (!_network) return;
  if (!_subscribed) {
    _subscribed = true;
    Subscribe(_network->events(_format));
  }
  LoadAd();
}

void FullScreenAdMediator::LoadAd() {
  // Returning before the flag is set matters: a call made before the network is initialized leaves
  // the way open for a later one.
  if (_isLoading || !_network || !_network->IsInitialized()) return;
  _isLoading = true;
  _network->LoadAd(_format, _adId);
}

void FullScreenAdMediator::OnAdLoaded() {
  _isLoading = false;
  _currentRetryCount = 0;
}

void FullScreenAdMediator::OnAdLoadFailed(const engine::AdError& error) {
  _isLoading = false;
  // Counts of 0, 1 and 2 retry, 3 gives up. The count then stays at 3, so a later LoadAd is a
  // single attempt until one succeeds.
  if (_currentRetryCount > MaxRetryCount - 1) {
    engine::Log::Error(TAG, _label + " ad failed to load: " + error.message);
    return;
  }
  _currentRetryCount += 1;
  engine::Log::Message(TAG, _label + " ad load failed, retrying (" + std::to_string(_currentRetryCount) + "/" +
                                std::to_string(MaxRetryCount) + ")");
  LoadAd();
}

void FullScreenAdMediator::ShowWith(std::function<void()> onAdClosed, std::function<void()> onRewardGranted) {
  if (!_isShowing && IsReady()) {
    _onAdClosed = std::move(onAdClosed);
    _onRewardGranted = std::move(onRewardGranted);
    // Set before ShowAd, which may report back before it returns; set afterwards, it would undo
    // the reset made by OnAdHidden.
    _isShowing = true;
    try {
      _network->ShowAd(_format, _adId);
    } catch (const std::exception& e) {
      std::string label = _label;
      // The cast matters: tolower is undefined for a negative char.
      for (auto& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      engine::Log::Error(TAG, "Failed to show " + label + " ad: " + e.what());
      // A throw counts as a closed ad: the unit is freed and the caller still gets its end
      // callback.
      OnAdHidden();
    }
    return;
  }
  // No ad ready, or one already showing: the new caller is told at once that it is over, and the
  // stored callbacks stay untouched.
  if (onAdClosed) onAdClosed();
  if (!_isLoading) LoadAd();
}

void FullScreenAdMediator::OnAdHidden() {
  _isShowing = false;
  // The callbacks go before they run: a new show started from the end callback keeps its own.
  auto closed = std::move(_onAdClosed);
  _onAdClosed = nullptr;
  _onRewardGranted = nullptr;
  if (closed) closed();
  LoadAd();
}

void FullScreenAdMediator::Abandon() {
  if (!_isShowing) return;
  _isShowing = false;
  // The facade ends the show itself, so a hidden report that comes late must find no end callback
  // to run. _onRewardGranted is left in place.
  _onAdClosed = nullptr;
  LoadAd();
}

void FullScreenAdMediator::OnAdDisplayFailed(const engine::AdError& error) {
  OnAdHidden();
  engine::Log::Error(TAG, _label + " ad display failed: " + error.message);
}

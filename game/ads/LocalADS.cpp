/*
 * Runs full-screen ads one at a time and puts the banner away around them. Init registers the
 * readiness answer, builds a mediator for each ad unit and has LoadingSequence load them once the
 * network is initialized. A show hides the banner, takes a new number from _show and goes through
 * ShowAdWithTimeout. Closed, not ready and timed out all meet in EndAdShow, which ends that number
 * once, brings the banner back and raises the closed event. Sequences run on the host given to
 * Init, so Init has to come first.
 */
#include "game/ads/LocalADS.h"

#include "engine/core/Log.h"
#include "engine/platform/common/AdServices.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"
#include "game/ads/ADSManager.h"
#include "game/ads/AdAnalytics.h"

using namespace engine;

namespace {
constexpr const char* TAG = "Ads";
}

LocalADS::LocalADS() = default;

// IAdReadiness keeps a plain pointer to this object, which must not outlive it.
LocalADS::~LocalADS() { IAdReadiness::Unregister(this); }

void LocalADS::Init(ADSManager* host) {
  _adsManager = host;
  InitializeAdSDK();
}

void LocalADS::Start(Sequence s) {
  if (ADSManager* host = _adsManager.Get())
    host->StartSequence(std::move(s));
  else
    Log::Error(TAG, "the ad facade has no host for its sequences");
}

void LocalADS::InitializeAdSDK() {
  IAdReadiness::Register(this);
  auto& services = Engine::Get().GetSubsystem<AdServices>();
  _network = services.network();
  const AdServices::Units& units = services.units();
  // The mediators are built even with a null network: they accept that and report not ready, so
  // the show path needs no case of its own.
  _banner = std::make_unique<BannerMediator>(_network, units.banner);
  _interstitial = std::make_unique<InterstitialMediator>(_network, units.interstitial);
  _rewarded = std::make_unique<RewardedMediator>(_network, units.rewarded);
  if (!_network) return;  // no ads this run: every show ends as "not ready"

  // Whether a full-screen ad is on the screen, for the time-out guard.
  for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    AdFormatEvents& ev = _network->events(f);
    _connections.emplace_back(ev.displayed, ev.displayed.Subscribe([this](const std::string&) { _adOnScreen = true; }));
    _connections.emplace_back(ev.hidden, ev.hidden.Subscribe([this](const std::string&) { _adOnScreen = false; }));
    _connections.emplace_back(ev.displayFailed, ev.displayFailed.Subscribe([this](const std::string&, const AdError&) {
      _adOnScreen = false;
    }));
  }
  // Subscribed before Initialize is called, so an initialization that finishes within that call is
  // not missed. A network that is already initialized is handled by the test below.
  _connections.emplace_back(_network->initialized,
                            _network->initialized.Subscribe([this] { Start(LoadingSequence()); }));
  if (_network->IsInitialized())
    Start(LoadingSequence());
  else
    _network->Initialize();
  SubscribeToRevenueEvents();
}

// Each format loads on its own: rewarded ads do not wait for an interstitial
// to have loaded, so a run whose interstitials keep failing still offers them.
Sequence LocalADS::LoadingSequence() {
  co_await NextFrame();
  _banner->Load();
  co_await NextFrame();
  _interstitial->Load();
  co_await NextFrame();
  _rewarded->Load();
  co_await NextFrame();
}

bool LocalADS::HasInternet() const {
  auto* services = Engine::Get().FindSubsystem<PlatformServices>();
  // Without platform services the device counts as online, and the ad's own readiness decides.
  return !services || services->internetReachable();
}

bool LocalADS::IsAdReady(AdType type) const {
  switch (type) {
    case AdType::Rewarded: return _rewarded && _rewarded->IsReady();
    case AdType::Inter: return _interstitial && _interstitial->IsReady();
    case AdType::Banner: return _banner && _banner->IsReady();
  }
  return false;
}

void LocalADS::ShowInterstitial() {
  if (_isShowingAd) return;
  HideBanner();
  // The callbacks carry their show's number. If show 4 timed out and its close arrives during show
  // 5, EndAdShow sees that 4 has ended and leaves 5 alone.
  const int show = ++_show;
  Start(ShowAdWithTimeout(AdType::Inter, [this, show] {
    _interstitial->Show([this, show] { Start(EndAdShow(AdType::Inter, show)); });
  }));
}

void LocalADS::ShowRewarded(const std::string& rewardKey) {
  if (_isShowingAd) return;
  HideBanner();
  const int show = ++_show;
  Start(ShowAdWithTimeout(AdType::Rewarded, [this, show, rewardKey] {
    // Reward and close are separate reports: the first raises the reward event with the key, the
    // second ends the show. The key is captured by value because the ad outlasts this call.
    _rewarded->Show([this, rewardKey] { OnRewardedAdCompleted.Raise(rewardKey); },
                    [this, show] { Start(EndAdShow(AdType::Rewarded, show)); });
  }));
}

Sequence LocalADS::ShowAdWithTimeout(AdType type, std::function<void()> showAction) {
  // Turns further show requests away until EndAdShow clears it, so every way out of this sequence
  // has to lead there.
  _isShowingAd = true;
  const int show = _show;
  float elapsed = 0;
  if (!HasInternet() || !IsAdReady(type)) {
    HandleAdNotReady(type);
    co_return;
  }
  showAction();
  // Real time: the die window freezes game time, and an ad that never comes
  // must not hold the facade for good.
  while (!ShowEnded(show) && elapsed < AdTimeout) {
    co_await NextFrame();
    // Only time without an ad on screen counts towards the limit, so a long video does not time
    // out while it plays.
    if (!_adOnScreen) elapsed += Time::unscaledDeltaTime();
  }
  if (!ShowEnded(show)) HandleAdTimeout(type);
}

// After its retries run out a mediator stops asking by itself; a show that finds no ad is what
// starts it again. The banner is also tested for being ready, since its Load would create it anew.
void LocalADS::LoadOnDemand(AdType type) {
  if (type == AdType::Inter && _interstitial && !_interstitial->isLoading()) _interstitial->Load();
  if (type == AdType::Rewarded && _rewarded && !_rewarded->isLoading()) _rewarded->Load();
  if (type == AdType::Banner && _banner && !_banner->isLoading() && !_banner->IsReady()) _banner->Load();
}

void LocalADS::HandleAdNotReady(AdType type) {
  Log::Warning(TAG, std::string(AdTypeName(type)) + " ad is not ready");
  LoadOnDemand(type);
  // An ad that is not ready still ends like a shown one, so whoever waits for the closed event is
  // not left hanging.
  Start(EndAdShow(type, _show));
}

void LocalADS::HandleAdTimeout(AdType type) {
  Log::Warning(TAG, std::string(AdTypeName(type)) + " ad timeout");
  if (!ShowEnded(_show)) {
    // Without this the mediator would still count the lost ad as showing and turn down later shows
    // of the unit.
    if (type == AdType::Inter && _interstitial) _interstitial->Abandon();
    if (type == AdType::Rewarded && _rewarded) _rewarded->Abandon();
  }
  Start(EndAdShow(type, _show));
}

Sequence LocalADS::EndAdShow(AdType type, int show) {
  if (_isCloseADStarted || ShowEnded(show)) co_return;
  // Marked as ended before the wait below, so the loop in ShowAdWithTimeout stops now and does not
  // report a time-out during the pause.
  _endedShow = show;
  _isCloseADStarted = true;
  co_await WaitRealtime(0.1f);
  // Both flags are cleared and the banner is back before the event is raised. A listener may
  // therefore start the next ad from it: the request is accepted, hides the banner again and can
  // be ended in its turn.
  _isShowingAd = false;
  ShowBanner();
  _isCloseADStarted = false;
  if (type == AdType::Inter)
    OnInterstitialAdClosed.Raise();
  else
    OnRewardedAdClosed.Raise();
}

void LocalADS::ShowBanner() {
  if (_banner) _banner->Show();
}
void LocalADS::HideBanner() {
  if (_banner) _banner->Hide();
}
void LocalADS::LoadBanner() {
  if (_banner) _banner->Load();
}
void LocalADS::DestroyBanner() {
  if (_banner) _banner->Destroy();
}

void LocalADS::SubscribeToRevenueEvents() {
  // A second call while the connections are held adds nothing; otherwise each paid impression
  // would be reported twice.
  if (!_network || !_revenue.empty()) return;
  AdFormatEvents& inter = _network->events(AdFormat::Interstitial);
  AdFormatEvents& rewarded = _network->events(AdFormat::Rewarded);
  _revenue.emplace_back(inter.revenuePaid, inter.revenuePaid.Subscribe(&AdAnalytics::InterstitialRevenuePaid));
  _revenue.emplace_back(rewarded.revenuePaid, rewarded.revenuePaid.Subscribe(&AdAnalytics::RewardedRevenuePaid));
}

void LocalADS::UnsubscribeFromEvents() { _revenue.clear(); }

void LocalADS::Tick(float deltaTime) {
  if (_banner) _banner->Tick(deltaTime);
}

// Ends revenue reports and removes the banner. The mediators and the other event connections stay
// until the object itself goes.
void LocalADS::Teardown() {
  UnsubscribeFromEvents();
  DestroyBanner();
}

/*
 * Simulates an ad network on its own clock, _now, which only Tick advances. Calls queue closures
 * through After, and Tick runs those that are due, so handlers are called from Tick and not from
 * inside the request. LoadAd takes a unit from Idle through Loading to Ready, or back to Idle on
 * failure; ShowAd takes a Ready unit to Showing, and EndShow returns it to Idle. The banner is
 * kept apart in _banner, with a generation number that exposes outdated loads. Scripted outcomes,
 * where queued, come before the random fill and the normal display.
 */
#include "engine/platform/common/LocalAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {
constexpr const char* TAG = "Ads";

bool IsUnitId(const std::string& s) {
  // The parameter is unsigned char because isxdigit is undefined for negative char values.
  return s.size() == 16 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// A handler that fails ends its own work only; the other reports still arrive.
template <class F>
void Deliver(const char* what, F&& f) {
  // Catches std::exception and what derives from it; anything else thrown passes on to Tick's
  // caller.
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(TAG, std::string("a handler of the ") + what + " report failed: " + e.what());
  }
}
}  // namespace

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "BANNER";
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
  }
  return "UNKNOWN";
}

bool LocalAdNetworkSettings::FromJson(const Json& ads, LocalAdNetworkSettings& out, std::string& error) {
  if (!ads.is_object()) {
    error = "\"ads\" must be an object";
    return false;
  }
  // Values are gathered in s, so out stays untouched unless every check passes.
  LocalAdNetworkSettings s;
  auto unit = [&](const char* name, std::string& into) {
    auto it = ads.find(name);
    if (it == ads.end() || !it->is_string() || !IsUnitId(it->get<std::string>())) {
      error = std::string("\"ads.") + name + "\" must be an ad unit id of 16 hexadecimal digits";
      if (it != ads.end()) error += " (found " + it->dump() + ")";
      return false;
    }
    into = it->get<std::string>();
    return true;
  };
  auto number = [&](const char* name, auto& into, double lo, double hi) {
    auto it = ads.find(name);
    if (it == ads.end()) return true;  // the built-in default
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
      // Whole bounds are printed without a fraction, so 60.0 reads as 60 in the message.
      auto text = [](double x) { return x == std::floor(x) ? std::to_string(static_cast<long long>(x)) : Json(x).dump(); };
      error = std::string("\"ads.") + name + "\" must be a number from " + text(lo) + " to " + text(hi) + " (found " +
              it->dump() + ")";
      return false;
    }
    into = static_cast<std::decay_t<decltype(into)>>(it->get<double>());
    return true;
  };
  // The three unit ids are required, while the numbers below may be absent. The || chains stop at
  // the first failure, so error names the first bad entry.
  if (!unit("bannerAdUnitId", s.bannerAdUnitId) || !unit("interstitialAdUnitId", s.interstitialAdUnitId) ||
      !unit("rewardedAdUnitId", s.rewardedAdUnitId))
    return false;
  if (!number("initializeDelay", s.initializeDelay, 0, 60) || !number("loadDelay", s.loadDelay, 0, 60) ||
      !number("fillRate", s.fillRate, 0, 1) || !number("interstitialSeconds", s.interstitialSeconds, 0, 60) ||
      !number("rewardedSeconds", s.rewardedSeconds, 0, 60) ||
      !number("interstitialRevenue", s.interstitialRevenue, 0, 1000) ||
      !number("rewardedRevenue", s.rewardedRevenue, 0, 1000))
    return false;
  out = s;
  return true;
}

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings, uint64_t seed)
    : _settings(std::move(settings)), _random(seed) {}

bool LocalAdNetwork::NetworkReachable() {
  // With no engine, or no platform services in it, the network counts as reachable.
  if (!Engine::Exists()) return true;
  auto* services = Engine::Get().FindSubsystem<PlatformServices>();
  return !services || services->internetReachable();
}

void LocalAdNetwork::After(float seconds, std::function<void()> fn) {
  // A negative delay counts as 0. The rising order number breaks ties, so entries due at the same
  // moment run in the order they were queued.
  _pending.push_back({_now + std::max(0.0f, seconds), ++_order, std::move(fn)});
}

void LocalAdNetwork::Tick(float realDeltaTime) {
  _now += std::max(0.0f, realDeltaTime);
  // A show's time starts counting only once its displayed report has gone out, not at ShowAd.
  if (_show && _showDisplayed) {
    _show->elapsed += std::max(0.0f, realDeltaTime);
    if (_show->format == AdFormat::Rewarded && !_show->rewardGranted && _show->canClose()) {
      // Marked before the handlers run, so the reward is raised once per show even if a handler
      // fails.
      _show->rewardGranted = true;
      // A copy, because a handler may dismiss the ad, which resets _show.
      std::string unit = _show->adUnitId;
      Deliver("reward", [&] { events(AdFormat::Rewarded).rewardReceived.Raise(unit, AdReward{"reward", 1}); });
    }
    // _show is tested again because a reward handler may have ended the show.
    if (_show && _policy == AdDisplayPolicy::AutoComplete && _show->canClose()) CloseAd();
  }
  // What a report triggers may queue more reports; those due now come in this
  // same frame, after the ones queued before them.
  while (true) {
    // The earliest entry is searched for afresh on each pass, since the closure just run may have
    // added to _pending.
    auto next = std::min_element(_pending.begin(), _pending.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == _pending.end() || next->due > _now) break;
    // Moved out and erased before the call: the closure may push to _pending, which would
    // invalidate next.
    std::function<void()> fn = std::move(next->fn);
    _pending.erase(next);
    fn();
  }
}

void LocalAdNetwork::Initialize() {
  if (_initializing || _initialized) return;
  _initializing = true;
  After(_settings.initializeDelay, [this] {
    // The flags change before the report, so handlers find the network already started.
    _initialized = true;
    _initializing = false;
    Deliver("initialised", [&] { initialized.Raise(); });
  });
}

bool LocalAdNetwork::DrawFill(AdFormat format) {
  auto& script = _scriptedLoads[static_cast<int>(format)];
  if (!script.empty()) {
    bool filled = script.front();
    script.pop_front();
    return filled;
  }
  // The draw lies in [0, 1), so a fill rate of 1 always fills and 0 never does. Scripted results
  // return above without using up a random number.
  return std::uniform_real_distribution<double>(0, 1)(_random) < _settings.fillRate;
}

void LocalAdNetwork::ScriptLoads(AdFormat format, std::vector<bool> filled) {
  auto& script = _scriptedLoads[static_cast<int>(format)];
  script.insert(script.end(), filled.begin(), filled.end());
}

void LocalAdNetwork::ScriptShows(AdFormat format, std::vector<AdShowOutcome> outcomes) {
  auto& script = _scriptedShows[static_cast<int>(format)];
  script.insert(script.end(), outcomes.begin(), outcomes.end());
}

void LocalAdNetwork::CreateBanner(const std::string& adUnitId) {
  // The number outlives the reset below, so a load still queued for an earlier banner is
  // recognised. If banner 4 is destroyed (5) and created again (6), the closure that holds 4
  // returns without a report.
  uint64_t generation = _banner.generation + 1;
  // This also resets the background, so a colour has to be set after the banner is created.
  _banner = Banner{};
  _banner.generation = generation;
  _banner.adUnitId = adUnitId;
  _banner.created = true;
  _banner.loading = true;
  _loadRequests[static_cast<int>(AdFormat::Banner)] += 1;
  After(_settings.loadDelay, [this, generation, adUnitId] {
    if (_banner.generation != generation || !_banner.created) return;  // destroyed meanwhile
    _banner.loading = false;
    AdError error;
    // Tested when the load comes due, not when it was asked for: with a start delay of 1 s and a
    // load delay of 2 s, a load requested together with Initialize passes. DrawFill comes last, so
    // a scripted result is used up only if the first two tests pass.
    if (!_initialized)
      error = {-1, "the ad network has not started"};
    else if (!NetworkReachable())
      error = {ERROR_NO_NETWORK, "No network connection"};
    else if (!DrawFill(AdFormat::Banner))
      error = {ERROR_NO_FILL, "No fill"};
    if (error.code == 0) {
      _banner.loaded = true;
      _banner.creative = _creativeCounter++;
      Deliver("banner loaded", [&] { events(AdFormat::Banner).loaded.Raise(adUnitId); });
    } else {
      Deliver("banner load failed", [&] { events(AdFormat::Banner).loadFailed.Raise(adUnitId, error); });
    }
  });
}

void LocalAdNetwork::SetBannerBackgroundColor(float r, float g, float b, float a) {
  float c[4] = {r, g, b, a};
  std::copy(c, c + 4, _banner.background);
}

void LocalAdNetwork::ShowBanner(const std::string& adUnitId) {
  if (_banner.created && _banner.adUnitId == adUnitId) _banner.showing = true;
}

void LocalAdNetwork::HideBanner(const std::string& adUnitId) {
  if (_banner.adUnitId == adUnitId) _banner.showing = false;
}

void LocalAdNetwork::DestroyBanner(const std::string& adUnitId) {
  if (_banner.adUnitId != adUnitId) return;
  uint64_t generation = _banner.generation + 1;
  _banner = Banner{};
  _banner.generation = generation;
}

void LocalAdNetwork::LoadAd(AdFormat format, const std::string& adUnitId) {
  if (format == AdFormat::Banner) {
    Log::Warning(TAG, "banners load when they are created, not through LoadAd");
    return;
  }
  UnitState& state = _units[{static_cast<int>(format), adUnitId}];
  if (state != UnitState::Idle) return;  // loading, loaded or on screen: nothing to do
  state = UnitState::Loading;
  // Counts accepted requests only; repeats for a busy or ready unit have returned above.
  _loadRequests[static_cast<int>(format)] += 1;
  After(_settings.loadDelay, [this, format, adUnitId] {
    UnitState& s = _units[{static_cast<int>(format), adUnitId}];
    if (s != UnitState::Loading) return;
    AdError error;
    if (!_initialized)
      error = {-1, "the ad network has not started"};
    else if (!NetworkReachable())
      error = {ERROR_NO_NETWORK, "No network connection"};
    else if (!DrawFill(format))
      error = {ERROR_NO_FILL, "No fill"};
    AdFormatEvents& ev = events(format);
    if (error.code == 0) {
      // Set before the report, so IsAdReady is already true for the handlers.
      s = UnitState::Ready;
      Deliver("loaded", [&] { ev.loaded.Raise(adUnitId); });
    } else {
      // Back to Idle before the report, so a handler may call LoadAd again straight away.
      s = UnitState::Idle;
      Deliver("load failed", [&] { ev.loadFailed.Raise(adUnitId, error); });
    }
  });
}

bool LocalAdNetwork::IsAdReady(AdFormat format, const std::string& adUnitId) const {
  auto it = _units.find({static_cast<int>(format), adUnitId});
  return it != _units.end() && it->second == UnitState::Ready;
}

float LocalAdNetwork::LengthOf(AdFormat format) const {
  return format == AdFormat::Rewarded ? _settings.rewardedSeconds : _settings.interstitialSeconds;
}

double LocalAdNetwork::RevenueOf(AdFormat format) const {
  return format == AdFormat::Rewarded ? _settings.rewardedRevenue : _settings.interstitialRevenue;
}

void LocalAdNetwork::ShowAd(AdFormat format, const std::string& adUnitId) {
  AdFormatEvents& ev = events(format);
  auto fail = [this, &ev, adUnitId](AdError error) {
    // Queued with no delay: the report comes in the next Tick, or in the current one if ShowAd was
    // called from a handler.
    After(0, [&ev, adUnitId, error] { Deliver("display failed", [&] { ev.displayFailed.Raise(adUnitId, error); }); });
  };
  if (format == AdFormat::Banner) {
    Log::Warning(TAG, "banners are shown through ShowBanner");
    return;
  }
  // This refusal changes neither the unit's state nor the script, so a ready ad stays ready for a
  // later call.
  if (_show) return fail({-23, "another ad is on the screen"});
  UnitState& state = _units[{static_cast<int>(format), adUnitId}];
  if (state != UnitState::Ready) return fail({ERROR_NOT_READY, "the ad is not ready"});
  AdShowOutcome outcome = AdShowOutcome::Display;
  auto& script = _scriptedShows[static_cast<int>(format)];
  if (!script.empty()) {
    outcome = script.front();
    script.pop_front();
  }
  state = UnitState::Idle;  // a loaded ad is shown once
  // A display failure still uses up the ad, and the unit must be loaded again.
  if (outcome == AdShowOutcome::DisplayFail) return fail({-1, "the ad could not be displayed"});
  // The ad is used up and no report of any kind follows.
  if (outcome == AdShowOutcome::Silent) return;
  state = UnitState::Showing;
  Show show;
  show.format = format;
  show.adUnitId = adUnitId;
  show.creative = _creativeCounter++;
  show.length = LengthOf(format);
  _show = show;
  _showDisplayed = false;
  // Identifies this show. If it is dismissed and another one starts before the closure runs, the
  // numbers differ and the old closure does nothing.
  const int creative = show.creative;
  After(0, [this, &ev, format, adUnitId, creative] {
    if (!_show || _show->creative != creative) return;  // left before it came up
    // Set before the handlers run, because CloseAd refuses to act until it is true.
    _showDisplayed = true;
    AdImpression impression;
    impression.AdUnitIdentifier = adUnitId;
    impression.AdFormat = AdFormatName(format);
    impression.NetworkName = NETWORK_NAME;
    impression.RevenuePrecision = "exact";
    impression.Revenue = RevenueOf(format);
    Deliver("displayed", [&] { ev.displayed.Raise(adUnitId); });
    Deliver("revenue", [&] { ev.revenuePaid.Raise(adUnitId, impression); });
    // Ends the show whatever its length, before a later Tick could grant a reward. The hidden
    // report is queued behind the two above and arrives in the same Tick.
    if (_policy == AdDisplayPolicy::AutoClose) DismissAd();
  });
}

bool LocalAdNetwork::CloseAd() {
  // Refuses until the ad is up and canClose() agrees; DismissAd skips both conditions.
  if (!_show || !_showDisplayed || !_show->canClose()) return false;
  EndShow();
  return true;
}

void LocalAdNetwork::DismissAd() {
  if (_show) EndShow();
}

void LocalAdNetwork::EndShow() {
  // Needs _show to be set, which both callers check. Format and unit are copied because the reset
  // below destroys them.
  const AdFormat format = _show->format;
  const std::string unit = _show->adUnitId;
  _units[{static_cast<int>(format), unit}] = UnitState::Idle;
  _show.reset();
  _showDisplayed = false;
  AdFormatEvents& ev = events(format);
  // The unit is already Idle and _show empty when this runs, so a handler can load the next ad at
  // once.
  After(0, [&ev, unit] { Deliver("hidden", [&] { ev.hidden.Raise(unit); }); });
}

}  // namespace engine

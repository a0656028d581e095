/*
 * Turns game events into calls on two services: the event log, which takes typed parameters, and
 * the report service, which takes JSON text or a revenue record. Named and video-ad events pass
 * through the flag that the availability check sets on its worker thread. The revenue handlers are
 * static and bypass that flag, so they need no live component. The three video-ad senders share
 * one body that asks the current IAdReadiness and the platform for the ad's state at the moment of
 * sending.
 */
#include "game/ads/TelemetrySystem.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/ads/IAdReadiness.h"
#include "game/ads/TelemetryActivator.h"

using namespace engine;

LO_REGISTER_COMPONENT(TelemetrySystem);

namespace {
constexpr const char* TAG = "Analytics";
AnalyticsServices& Services() { return Engine::Get().GetSubsystem<AnalyticsServices>(); }

// The lambda takes unsigned char because std::tolower has undefined behaviour for a negative char.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

void TelemetrySystem::Awake() {
  if (!TryRegister(this)) SceneObject::Destroy(this);
  // The answer arrives on another thread, so the callback captures just the atomic flag and not
  // the component. The flag must outlive _check, which OnDestroy resets first.
  std::atomic<bool>* flag = &_canUseAnalytics;
  _check = Services().events().CheckAvailability([flag](AnalyticsAvailability status) {
    if (status == AnalyticsAvailability::Available)
      flag->store(true);
    else
      Log::Error(TAG, std::string("the event log's dependencies are unavailable: ") + AvailabilityName(status));
  });
}

void TelemetrySystem::OnDestroy() {
  _check.reset();
  Unregister(this);
}

void TelemetrySystem::SendTelemetry(const std::string& eventName) {
  if (!_canUseAnalytics) return;
  Services().events().LogEvent(eventName);
  Services().report().ReportEvent(eventName);
}

void TelemetrySystem::SendTelemetry(const std::string& eventName, const std::string& parameterName,
                                    const std::string& parameterValue) {
  if (!_canUseAnalytics) return;
  Services().events().LogEvent(eventName, {{parameterName, parameterValue}});
  // The report service gets the parameter as one JSON object: a name of "level" with the value "3"
  // is sent as {"level":"3"}. dump() also escapes quotes inside the value, which joining strings
  // by hand would not.
  nlohmann::ordered_json pair = nlohmann::ordered_json::object();
  pair[parameterName] = parameterValue;
  Services().report().ReportEvent(eventName, pair.dump());
}

void TelemetrySystem::SendVideoAdsAvailable(AdType type, const std::string& placement) {
  SendVideoAds(VIDEO_ADS_AVAILABLE, type, placement);
}
void TelemetrySystem::SendVideoAdsStarted(AdType type, const std::string& placement) {
  SendVideoAds(VIDEO_ADS_STARTED, type, placement);
}
void TelemetrySystem::SendVideoAdsWatch(AdType type, const std::string& placement) {
  SendVideoAds(VIDEO_ADS_WATCH, type, placement);
}

// Any type other than Rewarded is reported as an interstitial, both in the label and in the
// readiness that is asked.
void TelemetrySystem::SendVideoAds(const std::string& eventName, AdType type, const std::string& placement) {
  if (!_canUseAnalytics) return;
  const bool connection = Engine::Get().GetSubsystem<PlatformServices>().internetReachable();
  const bool rewarded = type == AdType::Rewarded;
  bool ready = false;
  // With no readiness provider alive, ready stays false and the event goes out as "not_available"
  // instead of being dropped.
  if (IAdReadiness* ads = IAdReadiness::Current()) ready = rewarded ? ads->IsRewardedReady() : ads->IsInterstitialReady();
  const std::string adType = rewarded ? REWARD_TYPE : INTER_TYPE;
  const std::string place = Lower(placement);
  // Success needs both conditions: a loaded ad while offline gives result "not_available" with
  // connection 0, and an online device without an ad gives "not_available" with connection 1.
  const std::string result = connection && ready ? "success" : "not_available";

  Services().events().LogEvent(eventName, {{"ad_type", adType},
                                           {"placement", place},
                                           {"result", result},
                                           {"connection", std::string(connection ? "1" : "0")}});
  // Same four parameters as above, in insertion order thanks to ordered_json. The connection is a
  // number here, while the event log gets it as the text "1" or "0".
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  p["ad_type"] = adType;
  p["placement"] = place;
  p["result"] = result;
  p["connection"] = connection ? 1 : 0;
  Services().report().ReportEvent(eventName, p.dump());
}

void TelemetrySystem::SendImpression(const ImpressionTable& parameters) {
  std::vector<AnalyticsParameter> converted;
  for (const auto& [name, value] : parameters) {
    if (!value.has_value()) continue;
    // std::any matches exact types only, so each accepted type has its own branch. Integers widen
    // to long long and floats to double; an unsigned or bool value matches no branch and is left
    // out, while the other parameters are still sent.
    const std::type_info& t = value.type();
    if (t == typeid(int)) converted.push_back({name, static_cast<long long>(std::any_cast<int>(value))});
    else if (t == typeid(long)) converted.push_back({name, static_cast<long long>(std::any_cast<long>(value))});
    else if (t == typeid(long long)) converted.push_back({name, std::any_cast<long long>(value)});
    else if (t == typeid(double)) converted.push_back({name, std::any_cast<double>(value)});
    else if (t == typeid(float)) converted.push_back({name, static_cast<double>(std::any_cast<float>(value))});
    else if (t == typeid(std::string)) converted.push_back({name, std::any_cast<std::string>(value)});
    else if (t == typeid(const char*)) converted.push_back({name, std::string(std::any_cast<const char*>(value))});
  }
  Services().events().LogEvent(AD_IMPRESSION, converted);
}

void TelemetrySystem::OnInterstitialAdRevenuePaidEvent(const std::string& adUnitId, const AdImpression& impression) {
  OnAdRevenuePaidEvent(adUnitId, impression, AdType::Inter);
}

void TelemetrySystem::OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdImpression& impression) {
  OnAdRevenuePaidEvent(adUnitId, impression, AdType::Rewarded);
}

// One paid impression is reported twice, as a parameter table to the event log and as a revenue
// record to the report service. Both carry the same revenue figure, labelled USD; the placement
// and the precision go into the record alone.
void TelemetrySystem::OnAdRevenuePaidEvent(const std::string& adUnitId, const AdImpression& impression, AdType type) {
  SendImpression({{"ad_platform", TelemetryActivator::adPlatform()},
                  {"ad_source", impression.NetworkName},
                  {"ad_unit_name", impression.AdUnitIdentifier},
                  {"ad_format", impression.AdFormat},
                  {"value", impression.Revenue},
                  {"currency", std::string("USD")}});
  AdRevenueRecord record;
  record.revenue = impression.Revenue;
  record.currency = "USD";
  record.adNetwork = impression.NetworkName;
  record.adPlacementName = impression.Placement;
  record.adType = GetTypeADSTelemetry(type);
  record.adUnitId = adUnitId;
  record.adUnitName = impression.AdUnitIdentifier;
  record.precision = impression.RevenuePrecision;
  Services().report().ReportAdRevenue(record);
}

AnalyticsAdType TelemetrySystem::GetTypeADSTelemetry(AdType type) {
  return type == AdType::Rewarded ? AnalyticsAdType::Rewarded : AnalyticsAdType::Interstitial;
}

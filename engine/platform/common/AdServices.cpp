#include "engine/platform/common/AdServices.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine {

bool AdServices::ReadSettings(LocalAdNetworkSettings& out, std::string& error) {
  const std::string file = SETTINGS_FILE;
  if (!Assets::Exists(file)) {
    error = file + ": not found in any asset folder";
    return false;
  }
  Json doc;
  try {
    doc = Json::parse(Assets::ReadText(file));
  } catch (const std::exception& e) {
    error = file + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  if (!doc.is_object() || !doc.contains("ads")) {
    error = file + ": has no \"ads\" object";
    return false;
  }
  std::string why;
  if (!LocalAdNetworkSettings::FromJson(doc["ads"], out, why)) {
    error = file + ": " + why;
    return false;
  }
  return true;
}

AdNetwork* AdServices::network() {
  if (!_network && !_tried) {
    _tried = true;
    LocalAdNetworkSettings settings;
    std::string error;
    if (ReadSettings(settings, error)) {
      UseLocalNetwork(settings, Random::CurrentSeed() ^ 0xad5ad5ad5ull);
    } else {
      Log::Error("Ads", error + "; the game runs without ads");
    }
  }
  return _network.get();
}

LocalAdNetwork* AdServices::localNetwork() { return dynamic_cast<LocalAdNetwork*>(network()); }

void AdServices::SetNetwork(std::unique_ptr<AdNetwork> network, Units units) {
  _network = std::move(network);
  _units = std::move(units);
  _tried = true;
}

LocalAdNetwork& AdServices::UseLocalNetwork(const LocalAdNetworkSettings& settings, uint64_t seed) {
  auto local = std::make_unique<LocalAdNetwork>(settings, seed);
  local->SetDisplayPolicy(_policy);
  LocalAdNetwork& ref = *local;
  SetNetwork(std::move(local), {settings.bannerAdUnitId, settings.interstitialAdUnitId, settings.rewardedAdUnitId});
  return ref;
}

void AdServices::SetDisplayPolicy(AdDisplayPolicy policy) {
  _policy = policy;
  if (auto* local = dynamic_cast<LocalAdNetwork*>(_network.get())) local->SetDisplayPolicy(policy);
}

void AdServices::PreUpdate(float, float unscaledDeltaTime) {
  if (_network) _network->Tick(unscaledDeltaTime);
}

}  // namespace engine

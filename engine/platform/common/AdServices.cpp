/*
 * Holds the run's ad network and makes the local one when network() is first called. Every new
 * network goes in through SetNetwork, which also makes sure a pump component sits in the
 * persistent scene. That component's Update calls Pump, which ticks the network with unscaled
 * time.
 */
#include "engine/platform/common/AdServices.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/platform/common/ServicesSettings.h"

namespace engine {

bool AdServices::ReadSettings(LocalAdNetworkSettings& out, std::string& error) {
  Json ads;
  try {
    ads = Json::parse(ServicesSettings::Section("ads").dump());
  } catch (const ServicesSettingsError& e) {
    error = e.what();
    return false;
  }
  std::string why;
  if (!LocalAdNetworkSettings::FromJson(ads, out, why)) {
    error = Assets::Resolve(ServicesSettings::FILE).value_or(ServicesSettings::FILE) + ": " + why;
    return false;
  }
  return true;
}

AdNetwork* AdServices::network() {
  if (!_network && !_tried) {
    // Set before the attempt, so a failed read is logged once and later calls just return null.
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
  // Set even for a null network, so that network() does not put a local one in its place.
  _tried = true;
  if (_network) EnsurePump();
}

LocalAdNetwork& AdServices::UseLocalNetwork(const LocalAdNetworkSettings& settings, uint64_t seed) {
  auto local = std::make_unique<LocalAdNetwork>(settings, seed);
  // Carries over a policy that was chosen before this network existed.
  local->SetDisplayPolicy(_policy);
  LocalAdNetwork& ref = *local;
  SetNetwork(std::move(local), {settings.bannerAdUnitId, settings.interstitialAdUnitId, settings.rewardedAdUnitId});
  return ref;
}

void AdServices::SetDisplayPolicy(AdDisplayPolicy policy) {
  _policy = policy;
  // Looks at _network and not network(), so choosing a policy does not create a network.
  if (auto* local = dynamic_cast<LocalAdNetwork*>(_network.get())) local->SetDisplayPolicy(policy);
}

namespace {
// Calls the network's frame from the update phase.
class AdNetworkPump : public Component {
  LO_COMPONENT(AdNetworkPump)
 public:
  void Update() override {
    if (auto* services = Engine::Get().FindSubsystem<AdServices>()) services->Pump(Time::unscaledDeltaTime());
  }
};
}  // namespace

void AdServices::Pump(float realDeltaTime) {
  if (_network) _network->Tick(realDeltaTime);
}

void AdServices::EnsurePump() {
  // Without an engine there is no scene to hold the pump; Pump must then be called directly.
  if (!Engine::Exists()) return;
  Scene& persistent = Engine::Get().persistentScene();
  if (persistent.FindComponent<AdNetworkPump>()) return;
  persistent.CreateObject("AdNetwork")->AddComponent<AdNetworkPump>();
}

}  // namespace engine

#pragma once
// The ad network of a run. It is made on first use from the "ads" object of
// the services file under assets/; a file that is missing or wrong is one
// error naming it, and the run goes on without ads (network() is null). Tests
// put in a network of their own. The network's reports are delivered once per
// frame, on real time, from the update of a small object that survives scene
// loads: handlers then run where game code runs, free to start sequences and
// to ask for engine services (which may not be made while the engine walks
// its services).
#include <memory>
#include <string>

#include "engine/platform/common/LocalAdNetwork.h"
#include "engine/scene/Subsystem.h"

namespace engine {

class AdServices : public Subsystem {
 public:
  // The ad unit of each format.
  struct Units {
    std::string banner, interstitial, rewarded;
  };

  AdNetwork* network();
  // Those of the network (empty without one).
  const Units& units() {
    network();
    return _units;
  }
  // The same network when it is our local one (its screens follow it); else null.
  LocalAdNetwork* localNetwork();
  void SetNetwork(std::unique_ptr<AdNetwork> network, Units units);
  // A local network with these settings, its units taken from them.
  LocalAdNetwork& UseLocalNetwork(const LocalAdNetworkSettings& settings, uint64_t seed);
  // How the local network made from the file ends its shows.
  void SetDisplayPolicy(AdDisplayPolicy policy);
  AdDisplayPolicy displayPolicy() const { return _policy; }

  // Reads the settings; false with a message naming the file and what is wrong.
  static bool ReadSettings(LocalAdNetworkSettings& out, std::string& error);

  // One frame of the network's clock; its reports that are due arrive now.
  void Pump(float realDeltaTime);

 private:
  void EnsurePump();
  std::unique_ptr<AdNetwork> _network;
  Units _units;
  bool _tried = false;
  AdDisplayPolicy _policy = AdDisplayPolicy::Manual;
};

}  // namespace engine

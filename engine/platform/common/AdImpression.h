#pragma once
// What the ad-mediation service reports about one paid impression.
#include <string>

namespace engine {

struct AdImpression {
  double Revenue = 0;
  std::string NetworkName;
  std::string AdUnitIdentifier;
  std::string AdFormat;
  std::string Placement;
  std::string RevenuePrecision;
};

}  // namespace engine

#pragma once
// Chooses the lights that shade one object when there are more lights than a
// draw can take: directional lights first, then the point and spot lights that
// reach the object's box the most strongly. Lights whose range does not reach
// the box, that are off, or that do not light the object's layer are left out.
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Light.h"

namespace engine {

class LightPicker {
 public:
  static std::vector<Light*> Pick(const std::vector<Light*>& lights, const Bounds& worldBounds, int layer,
                                  int maxLights);
  // How much a light can give to a box (0: nothing).
  static float Reach(const Light& light, const Bounds& worldBounds);
};

}  // namespace engine

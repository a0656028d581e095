/*
 * Scores each light on the object's layer by what it can give at the box, drops those that score
 * zero and returns the rest strongest first, cut to the caller's limit.
 */
#include "engine/render/LightPicker.h"

#include <algorithm>

#include "engine/physics/LayerMask.h"
#include "engine/scene/SceneObject.h"

namespace engine {

float LightPicker::Reach(const Light& l, const Bounds& b) {
  if (!l.isActiveAndEnabled() || l.intensity <= 0) return 0;
  float brightest = std::max({l.color.r, l.color.g, l.color.b});
  if (brightest <= 0) return 0;
  // The factor 1e9 lifts directional lights above lamps of ordinary intensity; distance plays no
  // part for them.
  if (l.type == LightType::Directional) return 1e9f * l.intensity * brightest;
  float d = b.Distance(l.transform().position());
  return l.intensity * brightest * Light::Attenuation(d, l.range);
}

std::vector<Light*> LightPicker::Pick(const std::vector<Light*>& lights, const Bounds& b, int layer, int maxLights) {
  std::vector<std::pair<float, Light*>> scored;
  for (Light* l : lights) {
    if (!LayerMask::Contains(l->cullingMask, layer)) continue;
    float s = Reach(*l, b);
    if (s > 0) scored.push_back({s, l});
  }
  // A stable sort keeps lights with equal scores in the order of the input list.
  std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& c) { return a.first > c.first; });
  std::vector<Light*> r;
  for (size_t i = 0; i < scored.size() && static_cast<int>(i) < maxLights; ++i) r.push_back(scored[i].second);
  return r;
}

}  // namespace engine

/*
 * Chooses which lights each draw gets and keeps that choice until something that affects it
 * changes. Update copies the lights into _lights, packs them for the shader and raises one epoch
 * for changes of place or shape and another for changes of brightness. Pick compares those epochs
 * with the ones stored in the caller's entry and searches again only when they differ. Entries
 * hold indices into _lights, so Update has to run on the current lights before Pick.
 */
#include "engine/render/LightPickTable.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/LayerMask.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {
// Metres: rays from a point this far off cross a room within a millionth of a radian.
constexpr float kDirectionalDistance = 1e6f;
}  // namespace

// May accept a box the light just misses, since a spot's cone is tested against the sphere around
// the box.
bool LightPickTable::Reaches(const Light& l, Vec3 p, Vec3 d, const Bounds& box) {
  if (l.type == LightType::Directional) return true;
  if (l.range <= 0 || box.Distance(p) >= l.range) return false;
  if (l.type != LightType::Spot) return true;
  // The sphere around the box against the cone (its outer edge, where the
  // shader's falloff reaches 0).
  float r = box.extents.Length();
  Vec3 v = box.center - p;
  float along = Dot(v, d);
  if (along < -r) return false;  // wholly behind the lamp
  float half = l.spotAngle * 0.5f * DEG2RAD;
  float across = std::sqrt(std::max(0.0f, v.SqrLength() - along * along));
  // The left side is the distance from the sphere's centre to the cone's edge, negative inside.
  // With a half angle of 30 degrees, 10 along and 8 across, it is 6.93 - 5 = 1.93, so a radius of
  // 2 is reached.
  return std::cos(half) * across - along * std::sin(half) <= r;
}

void LightPickTable::Update(const std::vector<Light*>& lights) {
  bool geometry = lights.size() != _lights.size();
  bool strength = false;
  if (geometry) _lights.resize(lights.size());
  for (size_t i = 0; i < lights.size(); ++i) {
    Light& l = *lights[i];
    State& s = _lights[i];
    const Transform& t = l.transform();
    Vec3 p = t.position(), d = t.forward();
    if (s.light != &l || !(s.position == p) || !(s.forward == d) || s.range != l.range ||
        s.spotAngle != l.spotAngle || s.type != l.type || s.cullingMask != l.cullingMask)
      geometry = true;
    if (s.intensity != l.intensity || !(s.color == l.color)) strength = true;
    s.light = &l;
    s.position = p;
    s.forward = d;
    s.range = l.range;
    s.spotAngle = l.spotAngle;
    s.type = l.type;
    s.cullingMask = l.cullingMask;
    s.intensity = l.intensity;
    s.color = l.color;
    Packed& k = s.packed;
    if (l.type == LightType::Directional) {
      // Far enough along the light's way that its rays are parallel here, and never fading.
      k.pos[0] = -d.x * kDirectionalDistance;
      k.pos[1] = -d.y * kDirectionalDistance;
      k.pos[2] = -d.z * kDirectionalDistance;
      k.pos[3] = 0;
    } else {
      // The floor keeps a range of 0 from dividing by zero.
      float range = std::max(1e-3f, l.range);
      k.pos[0] = p.x;
      k.pos[1] = p.y;
      k.pos[2] = p.z;
      k.pos[3] = 1.0f / (range * range);
    }
    k.color[0] = l.color.r * l.intensity;
    k.color[1] = l.color.g * l.intensity;
    k.color[2] = l.color.b * l.intensity;
    k.color[3] = 1;
    k.dir[0] = d.x;
    k.dir[1] = d.y;
    k.dir[2] = d.z;
    if (l.type == LightType::Spot) {
      // Light::SpotFactor's smoothstep from the outer cosine to the inner one, as a scale and a bias.
      float outer = l.spotAngle * 0.5f;
      float cosOuter = std::cos(outer * DEG2RAD), cosInner = std::cos(outer * 0.7f * DEG2RAD);
      float scale = 1.0f / std::max(cosInner - cosOuter, 1e-6f);
      k.dir[3] = scale;
      // The outer cosine maps to 0 and the inner to 1. A 60 degree spot has cosines 0.866 and
      // 0.934, so the scale is about 14.8 and the bias about -12.8.
      k.coneBias = -cosOuter * scale;
    } else {
      k.dir[3] = 0;
      k.coneBias = 1;
    }
  }
  if (geometry) ++_geometryEpoch;
  if (strength) ++_strengthEpoch;
}

const LightPickTable::Entry& LightPickTable::Pick(Entry& e, const Bounds& b, int layer) {
  // Brightness only decides who is dropped, so it matters only to a capped entry.
  bool stale = e.geometryEpoch != _geometryEpoch || !(e.bounds == b) || e.layer != layer ||
               (e.capped && e.strengthEpoch != _strengthEpoch);
  if (!stale) return e;
  ++_picksMade;
  e.bounds = b;
  e.layer = layer;
  e.geometryEpoch = _geometryEpoch;
  e.strengthEpoch = _strengthEpoch;
  _scratch.clear();
  for (size_t i = 0; i < _lights.size(); ++i) {
    const State& s = _lights[i];
    if (!LayerMask::Contains(s.cullingMask, layer) || !s.light->isActiveAndEnabled()) continue;
    if (!Reaches(*s.light, s.position, s.forward, b)) continue;
    float score;
    if (s.type == LightType::Directional)
      score = 1e9f * std::max(0.0f, s.intensity);
    else
      score = s.intensity * std::max({s.color.r, s.color.g, s.color.b}) * Light::Attenuation(b.Distance(s.position), s.range);
    _scratch.push_back({score, static_cast<int16_t>(i)});
  }
  e.capped = _scratch.size() > MAX_PER_DRAW;
  // Stable, so lights of equal score keep their order in _lights and the choice does not flicker
  // between them.
  if (e.capped)
    std::stable_sort(_scratch.begin(), _scratch.end(), [](const auto& a, const auto& c) { return a.first > c.first; });
  e.count = std::min<int>(static_cast<int>(_scratch.size()), MAX_PER_DRAW);
  for (int i = 0; i < e.count; ++i) e.lights[static_cast<size_t>(i)] = _scratch[static_cast<size_t>(i)].second;
  return e;
}

}  // namespace engine

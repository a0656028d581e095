/*
 * Builds a row of offsets when the tween starts, then interpolates along it on each Render and
 * passes the result to the apply callback. MakeShake and MakePunch store the parameters, and
 * Startup turns them into waypoints. OffsetAt draws no random numbers, so a backwards cycle
 * retraces the same path.
 */
#include "engine/core/TweenShake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace engine {

TweenShake::TweenShake(float duration, Begin startup, Apply apply)
    : Tween(duration), _startup(std::move(startup)), _apply(std::move(apply)) {
  // Linear spaces the waypoints evenly in time; a later SetEase replaces it.
  SetEase(EaseType::Linear);
}

std::shared_ptr<TweenShake> TweenShake::MakeShake(float duration, const ShakeSettings& settings, Begin startup,
                                                  Apply apply) {
  auto t = std::make_shared<TweenShake>(duration, std::move(startup), std::move(apply));
  t->_kind = Kind::Shake;
  t->_settings = settings;
  return t;
}

std::shared_ptr<TweenShake> TweenShake::MakePunch(float duration, Vec3 punch, int vibrato, float elasticity,
                                                  Begin startup, Apply apply) {
  auto t = std::make_shared<TweenShake>(duration, std::move(startup), std::move(apply));
  t->_kind = Kind::Punch;
  t->_punch = punch;
  t->_settings.vibrato = vibrato;
  t->_elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  return t;
}

void TweenShake::Startup() {
  if (_startup) _startup();
  // Segments between waypoints; the first and last waypoints are the origin.
  const int segments = std::max(2, static_cast<int>(std::lround(std::max(_settings.vibrato, 1) * Cycle())));
  _points.assign(segments + 1, Vec3{});
  if (_kind == Kind::Punch) {
    for (int i = 1; i < segments; ++i) {
      float decay = 1.0f - static_cast<float>(i - 1) / segments;
      // With 5 segments and elasticity 0.5 the factors are 1, -0.4, 0.6 and -0.2.
      _points[i] = _punch * ((i % 2 == 1) ? decay : -decay * _elasticity);
    }
    return;
  }
  const Vec3 s{std::fabs(_settings.strength.x), std::fabs(_settings.strength.y), std::fabs(_settings.strength.z)};
  const float randomness = std::clamp(_settings.randomness, 0.0f, 180.0f);
  float angle = Random::Range(0.0f, 360.0f);
  float tilt = Random::Range(-1.0f, 1.0f);
  for (int i = 1; i < segments; ++i) {
    float size = _settings.fadeOut ? 1.0f - static_cast<float>(i - 1) / segments : 1.0f;
    if (i > 1) {
      // Randomness 0 reverses the direction exactly; 180 allows any direction.
      angle += 180.0f + Random::Range(-randomness, randomness);
      tilt = -tilt * Random::Range(0.5f, 1.0f);
    }
    float a = angle * DEG2RAD;
    // Each axis stays within its strength: cos and sin for the plane, a bounded tilt for depth.
    _points[i] = Vec3{std::cos(a) * s.x, std::sin(a) * s.y, tilt * s.z} * size;
  }
}

Vec3 TweenShake::OffsetAt(float t) const {
  if (_points.size() < 2) return {};
  const float d = Cycle();
  // A zero length counts as finished and gives the last waypoint, the origin.
  const float u = Ease(ease(), d > 0 ? t / d : 1.0f);
  const int segments = static_cast<int>(_points.size()) - 1;
  float x = std::clamp(u, 0.0f, 1.0f) * segments;
  // At u = 1, x equals segments; the cap keeps i + 1 on the last point and the blend weight
  // becomes 1.
  int i = std::min(static_cast<int>(x), segments - 1);
  Vec3 v = Lerp(_points[i], _points[i + 1], x - i);
  if (_settings.snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
  return v;
}

void TweenShake::Render(float, float to, bool) {
  if (_apply) _apply(OffsetAt(to));
}

}  // namespace engine

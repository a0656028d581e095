/*
 * Turns a clamped time into eased progress with one formula per curve, and converts curve types to
 * and from their names. Nothing is stored between calls, so a curve can be sampled at any time and
 * in any order. The name table is indexed by the enum's value in both directions, which ties its
 * order to the header.
 */
#include "engine/core/TweenEase.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {
// The usual overshoot constants: Back peaks about 10% past the end.
constexpr float BACK_OVERSHOOT = 1.70158f;
constexpr float ELASTIC_PERIOD = 0.3f;

// Four parabolas of equal steepness, each shifted to its own low point. Because n equals d * d,
// neighbouring arcs meet at 1: the second one ends at 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Same order as EaseType; a new curve needs its entry at the same position in both.
constexpr std::string_view NAMES[] = {"Linear",  "InSine",    "OutSine",   "InOutSine", "InQuad",
                                      "OutQuad", "InOutQuad", "InCubic",   "OutCubic",  "InOutCubic",
                                      "OutBack", "InBack",    "OutBounce", "OutElastic"};
}  // namespace

float Ease(EaseType type, float t) {
  t = Clamp01(t);
  switch (type) {
    case EaseType::Linear:
      return t;
    case EaseType::InSine:
      return 1 - std::cos(t * PI / 2);
    case EaseType::OutSine:
      return std::sin(t * PI / 2);
    case EaseType::InOutSine:
      return -(std::cos(PI * t) - 1) / 2;
    case EaseType::InQuad:
      return t * t;
    case EaseType::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case EaseType::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case EaseType::InCubic:
      return t * t * t;
    case EaseType::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case EaseType::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = -2 * t + 2;
      return 1 - u * u * u / 2;
    }
    case EaseType::OutBack: {
      float u = t - 1;
      return 1 + (BACK_OVERSHOOT + 1) * u * u * u + BACK_OVERSHOOT * u * u;
    }
    case EaseType::InBack:
      return (BACK_OVERSHOOT + 1) * t * t * t - BACK_OVERSHOOT * t * t;
    case EaseType::OutBounce:
      return OutBounce(t);
    case EaseType::OutElastic: {
      if (t <= 0) return 0;
      // The formula alone would end near 1.0005, since the swing has not fully died out at t = 1.
      if (t >= 1) return 1;
      return std::pow(2.0f, -10 * t) * std::sin((t - ELASTIC_PERIOD / 4) * (2 * PI) / ELASTIC_PERIOD) + 1;
    }
  }
  return t;
}

std::string_view EaseTypeName(EaseType type) {
  auto i = static_cast<size_t>(type);
  return i < std::size(NAMES) ? NAMES[i] : std::string_view("Unknown");
}

// out keeps its old value when nothing matches; the comparison is exact, including case.
bool ParseEaseType(std::string_view name, EaseType& out) {
  for (size_t i = 0; i < std::size(NAMES); ++i)
    if (NAMES[i] == name) {
      out = static_cast<EaseType>(i);
      return true;
    }
  return false;
}

}  // namespace engine

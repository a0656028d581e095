#pragma once
// Easing curves for tweens: each maps the normalised time t in [0, 1] to the
// normalised progress. Every curve starts at 0 and ends at 1; Back and Elastic
// overshoot in between, so callers must not clamp the result.
#include <string_view>

namespace engine {

enum class EaseType {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutBack,
  InBack,
  OutBounce,
  OutElastic,
};

// What a tween uses unless told otherwise.
constexpr EaseType DEFAULT_EASE = EaseType::OutQuad;

// A pure function of time. t outside [0, 1] is clamped first.
float Ease(EaseType type, float t);

// "Linear", "OutQuad", ... for messages and scene data; false if the name is unknown.
std::string_view EaseTypeName(EaseType type);
bool ParseEaseType(std::string_view name, EaseType& out);

}  // namespace engine

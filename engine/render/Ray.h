#pragma once
// A half line: where it starts and which way it goes (unit length).
#include "engine/core/Math.h"

namespace engine {

struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, -1};
  constexpr Ray() = default;
  Ray(Vec3 o, Vec3 d) : origin(o), direction(d.Normalized()) {}
  constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine

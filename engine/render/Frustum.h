#pragma once
// The six planes of a camera's view volume, for dropping what it cannot see.
#include <array>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

class Frustum {
 public:
  // Planes from a projection * view matrix (GL clip space, -w..w on every
  // axis).
  static Frustum FromMatrix(const Mat4& viewProjection);
  // False only when the box lies wholly outside one plane (conservative: a box
  // near a corner may pass although it is outside).
  bool Intersects(const Bounds& b) const;
  bool Contains(Vec3 p) const;

  // Plane i: dot(n, p) + d >= 0 inside; order left, right, bottom, top, near,
  // far.
  std::array<Vec4, 6> planes;
};

}  // namespace engine

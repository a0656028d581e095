#pragma once
// Axis-aligned box, as centre and half extents.
#include "engine/core/Math.h"

namespace engine {

struct Bounds {
  Vec3 center;
  Vec3 extents;  // half size
  constexpr Bounds() = default;
  constexpr Bounds(Vec3 c, Vec3 e) : center(c), extents(e) {}
  static constexpr Bounds FromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  constexpr Vec3 min() const { return center - extents; }
  constexpr Vec3 max() const { return center + extents; }
  constexpr Vec3 size() const { return extents * 2.0f; }
  void Encapsulate(Vec3 p) {
    Vec3 mn = min(), mx = max();
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    *this = FromMinMax(mn, mx);
  }
  // The world box around this local box moved by an affine matrix.
  Bounds Transformed(const Mat4& m) const {
    Vec3 c = m.MultiplyPoint(center);
    Vec3 e;
    for (int r = 0; r < 3; ++r) {
      float s = std::fabs(m(r, 0)) * extents.x + std::fabs(m(r, 1)) * extents.y + std::fabs(m(r, 2)) * extents.z;
      (&e.x)[r] = s;
    }
    return {c, e};
  }
  // Shortest distance from a point to the box (0 inside).
  float Distance(Vec3 p) const {
    Vec3 d{std::max(0.0f, std::fabs(p.x - center.x) - extents.x), std::max(0.0f, std::fabs(p.y - center.y) - extents.y),
           std::max(0.0f, std::fabs(p.z - center.z) - extents.z)};
    return d.Length();
  }
  constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine

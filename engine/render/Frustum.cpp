/*
 * Extracts six inward-facing planes from a view-projection matrix and tests boxes and points
 * against them, stopping at the first plane that rejects.
 */
#include "engine/render/Frustum.h"

namespace engine {

Frustum Frustum::FromMatrix(const Mat4& m) {
  Frustum f;
  auto row = [&](int r) { return Vec4{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Clip space keeps -w <= x, so x + w >= 0 gives the left plane as r3 + r0.
  f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (Vec4& p : f.planes) {
    float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (len > 1e-12f) p = p * (1.0f / len);
  }
  return f;
}

bool Frustum::Intersects(const Bounds& b) const {
  for (const Vec4& p : planes) {
    // The box's reach along the normal: its nearest corner counts, not its centre.
    float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
    float s = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
    if (s + r < 0) return false;
  }
  return true;
}

bool Frustum::Contains(Vec3 q) const {
  for (const Vec4& p : planes)
    if (p.x * q.x + p.y * q.y + p.z * q.z + p.w < 0) return false;
  return true;
}

}  // namespace engine

/*
 * Exposes a capsule's radius, height and axis as fields and turns them, with the object's scale,
 * into a Bullet capsule along that axis.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius.edit());
  v("height", height.edit());
  v("direction", direction.edit());
  if (v.reading() && (direction < X || direction > Z))
    v.context().Fail("direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(direction.get()));
}

btCollisionShape* CapsuleCollider::CreateShape(Vec3 s) const {
  float a[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  // Fields checks the range only while reading, so any other value that gets here falls back to Y.
  int axis = direction < X || direction > Z ? int(Y) : direction.get();
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, a[i]);
  float r = std::max(std::fabs(radius.get()) * across, 0.001f);
  // Bullet wants the length between the cap centres. Radius 0.5, height 2 along Y at scale (1, 2,
  // 3): r is 1.5, cylinder 4 - 3 = 1.
  float cylinder = std::max(0.0f, std::fabs(height.get()) * a[axis] - 2 * r);
  switch (axis) {
    case X:
      return new btCapsuleShapeX(r, cylinder);
    case Z:
      return new btCapsuleShapeZ(r, cylinder);
    default:
      return new btCapsuleShape(r, cylinder);
  }
}

}  // namespace engine

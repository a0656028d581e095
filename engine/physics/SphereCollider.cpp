/*
 * Builds a Bullet sphere from the absolute radius and the largest absolute axis scale, at least
 * 0.001: radius 0.5 at scale (1, -3, 2) gives 1.5.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius.edit());
}

btCollisionShape* SphereCollider::CreateShape(Vec3 s) const {
  float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return new btSphereShape(std::max(std::fabs(radius.get()) * k, 0.001f));
}

}  // namespace engine

/*
 * Exposes a box's edge lengths as a field and builds the Bullet box shape from them and the
 * object's scale.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("size", size.edit());
}

btCollisionShape* BoxCollider::CreateShape(Vec3 s) const {
  // Bullet takes half extents, and a mirrored scale must not make them negative: size 2 at scale
  // -3 gives 3.
  Vec3 half = size.get().Scale({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) * 0.5f;
  auto* box = new btBoxShape(btVector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
  // Thin boxes (walls, shutters) must not lose their faces to the margin.
  float smallest = std::min({std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)});
  if (smallest < box->getMargin()) box->setMargin(std::max(smallest, 0.001f));
  return box;
}

}  // namespace engine

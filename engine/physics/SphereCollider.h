#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// The largest axis of the world scale scales the radius.
class SphereCollider : public Collider {
  LO_COMPONENT(SphereCollider)
 public:
  void Fields(FieldVisitor& v) override;
  btCollisionShape* CreateShape(Vec3 worldScale) const override;
  Vec4 ShapeParams() const override { return {radius, 0, 0, 0}; }

  ColliderSetting<float> radius{0.5f};
};

}  // namespace engine

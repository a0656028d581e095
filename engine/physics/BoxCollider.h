#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// An axis-aligned box in the object's local frame.
class BoxCollider : public Collider {
  LO_COMPONENT(BoxCollider)
 public:
  void Fields(FieldVisitor& v) override;
  btCollisionShape* CreateShape(Vec3 worldScale) const override;
  Vec4 ShapeParams() const override { return {size.get().x, size.get().y, size.get().z, 0}; }

  ColliderSetting<Vec3> size{Vec3{1, 1, 1}};  // full edge lengths
};

}  // namespace engine

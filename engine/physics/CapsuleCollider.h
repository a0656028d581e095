#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis. `height` is the full length, caps included;
// a height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
  LO_COMPONENT(CapsuleCollider)
 public:
  enum Axis { X = 0, Y = 1, Z = 2 };
  void Fields(FieldVisitor& v) override;
  btCollisionShape* CreateShape(Vec3 worldScale) const override;
  Vec4 ShapeParams() const override { return {radius, height, float(direction), 0}; }

  ColliderSetting<float> radius{0.5f};
  ColliderSetting<float> height{2.0f};
  ColliderSetting<int> direction{int(Y)};
};

}  // namespace engine

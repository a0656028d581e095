#pragma once
// Base of the collision shapes on scene objects. A collider joins the physics
// world when it is enabled on an active object and leaves it when disabled or
// destroyed (trigger exits fire then). Without a Rigidbody on the same object
// the collider is static: it follows its Transform whenever that moves (doors,
// shutters), but nothing pushes it. The object's layer picks its collision
// group; the world scale of the Transform scales the shape.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
 public:
  ~Collider() override;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // A trigger reports enter and exit but stops nothing.
  bool isTrigger = false;
  // Offset of the shape from the object's origin, in the object's local frame.
  Vec3 center;

  // The enabled Rigidbody on the same object, if any.
  Rigidbody* attachedRigidbody() const;
  // In the physics world right now.
  bool registered() const { return _registered; }

  // The shape for the given world scale, centred on its own origin. The caller owns it.
  virtual btCollisionShape* CreateShape(Vec3 worldScale) const = 0;
  // Everything CreateShape depends on besides the scale; a change rebuilds the shape.
  virtual Vec4 ShapeParams() const = 0;

 protected:
  friend class PhysicsWorld;
  bool _registered = false;
};

}  // namespace engine

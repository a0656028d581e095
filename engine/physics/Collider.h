#pragma once
// Base of the collision shapes on scene objects. A collider joins the physics
// world when it is enabled on an active object and leaves it when disabled or
// destroyed (trigger exits fire then). Without a Rigidbody on the same object
// the collider is static: it follows its Transform whenever that moves (doors,
// shutters), but nothing pushes it. The object's layer picks its collision
// group; the world scale of the Transform scales the shape.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;

// Writes to any collider's settings so far.
inline uint64_t g_colliderSettingWrites = 0;

// A collider setting the physics world copies into its own shapes. Reads and
// plain assignment work as with the bare value; every write moves one counter
// for all colliders, so a world that saw it unchanged knows that no collider's
// settings changed without comparing each.
template <class T>
class ColliderSetting {
 public:
  ColliderSetting() = default;
  explicit ColliderSetting(const T& v) : _v(v) {}
  ColliderSetting(const ColliderSetting& o) : _v(o._v) { Changed(); }
  ColliderSetting& operator=(const ColliderSetting& o) { return *this = o._v; }
  ColliderSetting& operator=(const T& v) {
    _v = v;
    Changed();
    return *this;
  }
  operator const T&() const { return _v; }
  const T& get() const { return _v; }
  // For the field visitor, which may write it.
  T& edit() {
    Changed();
    return _v;
  }

 private:
  static void Changed() { ++g_colliderSettingWrites; }
  T _v{};
};

class Collider : public Component {
 public:
  ~Collider() override;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // A trigger reports enter and exit but stops nothing.
  ColliderSetting<bool> isTrigger{false};
  // Offset of the shape from the object's origin, in the object's local frame.
  ColliderSetting<Vec3> center;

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

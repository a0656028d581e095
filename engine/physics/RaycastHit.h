#pragma once
// What a ray (or a sweep) reports about the first thing it met.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class SceneObject;
class Transform;
class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  // the collider's own scene object
  Vec3 point;
  Vec3 normal;
  float distance = 0;

  Transform* transform() const;
  // The rigid body the collider belongs to, if any.
  Rigidbody* rigidbody() const;
};

// How a query treats trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace engine

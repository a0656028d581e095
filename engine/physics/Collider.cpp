/*
 * Puts a collider into the physics world while it is enabled, and leads from a ray hit to the
 * object's Transform and Rigidbody.
 */
#include "engine/physics/Collider.h"

#include "engine/data/Fields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Collider::~Collider() {
  // Normally gone already (OnDisable); never leave Bullet holding a freed collider.
  if (_registered && Engine::Exists())
    if (auto* w = Engine::Get().FindSubsystem<PhysicsWorld>()) w->Unregister(this);
}

void Collider::Fields(FieldVisitor& v) {
  // edit() counts as a write even if the visitor changes nothing, so the next SyncTransforms
  // compares all colliders' settings.
  v("isTrigger", isTrigger.edit());
  v("center", center.edit());
}

void Collider::OnEnable() { PhysicsWorld::Get().Register(this); }

void Collider::OnDisable() {
  // At shutdown the engine or its world may already be gone.
  if (!Engine::Exists()) return;
  if (auto* w = Engine::Get().FindSubsystem<PhysicsWorld>()) w->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
  return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

Transform* RaycastHit::transform() const { return object ? &object->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

}  // namespace engine

/*
 * Keeps a body's settings and passes its motion calls on to the physics world. _world picks the
 * path: while it is set, velocities, forces and sleep go through the world; while it is null,
 * velocities live in the fields here and forces are dropped. Setters store the new value first and
 * then call Changed(), which has an attached world rebuild the whole scene object.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/data/Fields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(Rigidbody);

Rigidbody::~Rigidbody() {
  if (_world) _world->Unregister(this);
}

void Rigidbody::Fields(FieldVisitor& v) {
  v("mass", _mass);
  v("drag", _drag);
  v("angularDrag", _angularDrag);
  v("useGravity", _useGravity);
  v("isKinematic", _isKinematic);
  v("freezeRotation", _freezeRotation);
  // Written as !(mass > 0) so that NaN is refused along with 0 and negatives.
  if (v.reading() && !(_mass > 0)) v.context().Fail("mass must be above 0, got " + std::to_string(_mass));
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(this); }

void Rigidbody::OnDisable() {
  if (_world) _world->Unregister(this);
}

void Rigidbody::Changed() {
  if (_world) _world->Rebuild(gameObject());
}

void Rigidbody::SetMass(float m) {
  // An equal value returns early to spare a rebuild.
  if (!(m > 0) || m == _mass) return;
  _mass = m;
  Changed();
}

void Rigidbody::SetIsKinematic(bool value) {
  if (value == _isKinematic) return;
  // Bullet must see the body leave and come back in its new role.
  if (value) {
    _velocity = velocity();
    _angularVelocity = angularVelocity();
  }
  _isKinematic = value;
  if (value) {
    _velocity = {};
    _angularVelocity = {};
  }
  Changed();
}

void Rigidbody::SetUseGravity(bool value) {
  if (value == _useGravity) return;
  // Taken before Changed(), so the field holds the body's current velocity when the rebuild
  // starts.
  _velocity = velocity();
  _useGravity = value;
  Changed();
}

void Rigidbody::SetDrag(float d) {
  _drag = d < 0 ? 0 : d;
  Changed();
}

void Rigidbody::SetAngularDrag(float d) {
  _angularDrag = d < 0 ? 0 : d;
  Changed();
}

void Rigidbody::SetFreezeRotation(bool value) {
  if (value == _freezeRotation) return;
  _freezeRotation = value;
  Changed();
}

Vec3 Rigidbody::velocity() const { return _world ? _world->BodyVelocity(*this) : _velocity; }
void Rigidbody::SetVelocity(Vec3 v) {
  if (_world)
    _world->SetBodyVelocity(*this, v);
  else
    _velocity = v;
}
Vec3 Rigidbody::angularVelocity() const { return _world ? _world->BodyAngularVelocity(*this) : _angularVelocity; }
void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (_world)
    _world->SetBodyAngularVelocity(*this, w);
  else
    _angularVelocity = w;
}
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (_world) _world->AddBodyForce(*this, force, static_cast<int>(mode));
}
bool Rigidbody::IsSleeping() const { return _world && _world->BodySleeping(*this); }
void Rigidbody::WakeUp() {
  if (_world) _world->WakeBody(*this);
}
Vec3 Rigidbody::position() const {
  if (_world)
    if (auto p = _world->BodyPosition(*this)) return *p;
  // Also reached with a world that has no position to give for this body.
  return transform().position();
}

}  // namespace engine

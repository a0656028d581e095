#pragma once
// A body that the physics world moves. It takes its shape from the first
// non-trigger collider on the same object. Dynamic bodies write their pose back
// to the Transform after every physics step (and are teleported when game code
// moves the Transform); kinematic bodies follow their Transform and push
// dynamic ones. isKinematic may be switched at any time.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
struct RigidbodyState;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
  LO_COMPONENT(Rigidbody)
 public:
  ~Rigidbody() override;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  float mass() const { return _mass; }
  void SetMass(float m);
  bool isKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool value);
  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool value);
  // Linear and angular damping: without other forces the speed falls to
  // e^-drag of itself each second (0: none).
  float drag() const { return _drag; }
  void SetDrag(float d);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float d);
  bool freezeRotation() const { return _freezeRotation; }
  void SetFreezeRotation(bool value);

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 w);
  // Applied at the next physics step (forces and accelerations over that step).
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddImpulse(Vec3 impulse) { AddForce(impulse, ForceMode::Impulse); }
  bool IsSleeping() const;
  void WakeUp();
  // The world pose of the body right now (the Transform gets it after each step).
  Vec3 position() const;

 private:
  friend class PhysicsWorld;
  void Changed();

  float _mass = 1;
  float _drag = 0;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  bool _freezeRotation = false;
  // Kept while no Bullet body exists (not yet registered, or without a collider).
  Vec3 _velocity;
  Vec3 _angularVelocity;
  RigidbodyState* _state = nullptr;  // owned by the world while registered
  PhysicsWorld* _world = nullptr;
};

}  // namespace engine

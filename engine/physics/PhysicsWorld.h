#pragma once
// The physics world of a run: a Bullet world stepped at a fixed rate from the
// frame's scaled time (a time scale of 0 freezes it), 32 layers with a layer
// collision matrix, ray casts, overlap queries and trigger volumes.
//
// One fixed step, in this order:
//   1. static and kinematic colliders take their Transforms' poses; dynamic
//      bodies whose Transform was moved by game code are teleported there
//   2. character bodies move (collide-and-slide)
//   3. Bullet integrates the dynamic bodies, which write their poses back
//   4. trigger pairs are found (broadphase candidates, then an exact contact
//      test) and compared with the last step: exits, then enters, are sent to
//      every component of both objects
// A trigger pair needs a Rigidbody or a CharacterBody on at least one side.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Subsystem.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterBody;
class SceneObject;

// A convex sweep's first blocking contact.
struct SweepHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float fraction = 0;  // of the way from start to end
};

class PhysicsWorld : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  // The world of the running engine (created on first use).
  static PhysicsWorld& Get();

  int Order() const override { return -100; }
  void PreUpdate(float deltaTime, float unscaledDeltaTime) override;

  // --- settings ---
  float fixedTimeStep = 1.0f / 60.0f;
  // Steps per frame at most; time beyond them is dropped so a slow frame
  // cannot snowball.
  int maxStepsPerFrame = 8;
  // Whether queries with QueryTriggerInteraction::UseGlobal hit triggers.
  bool queriesHitTriggers = true;
  Vec3 gravity() const { return _gravity; }
  void SetGravity(Vec3 g);
  // The layer collision matrix (symmetric; everything collides by default).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Layers that `layer` collides with.
  int CollisionMask(int layer) const;

  // --- queries (they see every Transform change made so far this frame) ---
  static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = INFINITE_DISTANCE,
                                    int layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = INFINITE_DISTANCE,
                                     int layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same into the caller's list (cleared first), for callers that cast every step.
  void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                  std::vector<RaycastHit>& hits);
  // Colliders touching the sphere.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = LayerMask::ALL_LAYERS,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Sweeps an upright capsule (cylinderHeight between the cap centres) from
  // `from` to `to` (capsule centres), ignoring triggers and everything in the
  // hierarchy under `ignore`.
  std::optional<SweepHit> SweepCapsule(float radius, float cylinderHeight, Vec3 from, Vec3 to, int layerMask,
                                       const SceneObject* ignore) const;

  // --- stepping ---
  // One fixed step of `dt` seconds now (PreUpdate calls it; tests and tools may too).
  void Step(float dt);
  int64_t stepCount() const { return _stepCount; }
  // Share of a fixed step left in the accumulator after the last PreUpdate.
  float interpolationAlpha() const { return _alpha; }
  // Brings Bullet up to date with every Transform now (queries do this themselves).
  void SyncTransforms();

  // --- for the physics components ---
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  // Rebuilds the Bullet objects of a scene object after a setting changed.
  void Rebuild(SceneObject& object);
  // Rigid body access (null-safe: they do nothing without a Bullet body).
  Vec3 BodyVelocity(const Rigidbody& rb) const;
  void SetBodyVelocity(Rigidbody& rb, Vec3 v);
  Vec3 BodyAngularVelocity(const Rigidbody& rb) const;
  void SetBodyAngularVelocity(Rigidbody& rb, Vec3 w);
  void AddBodyForce(Rigidbody& rb, Vec3 f, int mode);
  bool BodySleeping(const Rigidbody& rb) const;
  void WakeBody(Rigidbody& rb);
  std::optional<Vec3> BodyPosition(const Rigidbody& rb) const;
  // Moves a character body's own collision object.
  void PlaceCharacter(CharacterBody& body, Vec3 feet);
  // How far and which way to move a character body so that it no longer
  // overlaps solid static or kinematic colliders (zero when it is clear).
  Vec3 CharacterPenetration(const CharacterBody& body) const;
  // Number of trigger pairs touching now (tests).
  size_t TriggerPairCount() const;
  // A resting character body skips its sweeps while nothing solid near it
  // changes. ChangeMark is where the world's record of solid changes (a
  // collider that came, went, moved or was rebuilt, a dynamic body that moved,
  // another character that walked) stands now; ChangedNear tells whether one
  // touching the box lo..hi, other than the body itself, came after `since`.
  uint64_t ChangeMark() const;
  bool ChangedNear(const CharacterBody& body, Vec3 lo, Vec3 hi, uint64_t since) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
  Vec3 _gravity{0, -9.81f, 0};
  int _layerMasks[LayerMask::LAYER_COUNT];
  double _accumulator = 0;
  bool _phaseSet = false;
  float _alpha = 0;
  int64_t _stepCount = 0;
};

}  // namespace engine

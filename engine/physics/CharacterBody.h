#pragma once
// The character-movement kit: an upright capsule moved by collide-and-slide
// sweeps at the fixed physics rate. Its Transform position is the bottom of
// the capsule (the feet). Each step it turns the movement direction written by
// its owner (length clamped to 1, times the walking speed) into a velocity with
// limited acceleration, steps up onto low obstacles, stays on walkable ground
// (including the corner of a ledge), falls under gravity and jumps with a grace
// time after leaving the ground and a jump count limit.
//
// It is a collider of its own: rays and triggers see the capsule (trigger
// callbacks name it as the other collider); dynamic bodies bounce off it, but
// nothing pushes it.
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class CharacterBody : public Collider {
  LO_COMPONENT(CharacterBody)
 public:
  CharacterBody();
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  btCollisionShape* CreateShape(Vec3 worldScale) const override;
  Vec4 ShapeParams() const override { return {radius, height, 0, 0}; }
  // From the feet to the middle of the capsule (`center` adds to it).
  Vec3 CapsuleOffset() const { return center.get() + Vec3(0, height * 0.5f, 0); }

  // --- settings (scene data) ---
  float radius = 0.3f;
  float height = 1.8f;
  float skinWidth = 0.01f;
  float stepOffset = 0.3f;         // highest step climbed without jumping
  float slopeLimit = 50;           // degrees; steeper ground is not walkable
  float maxWalkSpeed = 4;          // m/s at full movement direction
  float maxAcceleration = 20;      // m/s² towards the wished velocity
  float brakingDeceleration = 20;  // m/s² when no direction is given
  float airControl = 0.3f;         // share of acceleration and braking in the air
  float gravityScale = 1;
  bool canEverJump = true;
  float jumpMaxPostGroundedTime = 0.15f;  // seconds after leaving the ground a jump is still a ground jump
  float jumpMaxPreGroundedTime = 0;       // seconds a request may wait for the jump to become possible
  int jumpMaxCount = 2;                   // jumps before landing again, the first included
  bool interpolate = true;                // smooth the Transform between physics steps
  // A body whose feet sink below this height has left the world (a gap in a
  // fence, a collider missing): it comes back where it last stood on flat
  // ground instead of falling for the rest of the night.
  float fallRecoveryHeight = -30;

  // --- state ---
  Vec3 position() const { return _position; }  // simulated feet position (the Transform may lag by < 1 step)
  Vec3 velocity() const { return _velocity; }
  void SetVelocity(Vec3 v);
  bool IsGrounded() const { return _grounded; }
  // The last step found the body standing still where it began: the next
  // one is skipped unless something about the body or near it changes.
  bool IsResting() const { return _resting; }
  Vec3 groundNormal() const { return _groundNormal; }
  float fallingTime() const { return _fallingTime; }
  int jumpCount() const { return _jumpCount; }
  bool IsJumping() const { return _jumpRequested; }

  // Vertical take-off speed of a jump (m/s); never negative.
  float jumpImpulse() const { return _jumpImpulse; }
  void SetJumpImpulse(float v) { _jumpImpulse = v < 0 ? 0 : v; }

  // World-space wish direction; its vertical part is ignored.
  Vec3 movementDirection() const { return _movementDirection; }
  void SetMovementDirection(Vec3 d) { _movementDirection = d; }

  // Requests a jump; it happens at the next step if the jump rules allow it.
  // Holding the request never jumps twice: StopJumping then Jump again.
  void Jump();
  void StopJumping();

  // Moves the body at once. With interpolate the Transform glides to the new
  // place over the next step; without it, it is there now. updateGround probes
  // for ground under the new place right away.
  void TeleportPosition(Vec3 newPosition, bool interpolate = false, bool updateGround = true);

  // Raised on the step where the body lands (ground point, ground normal).
  Event<Vec3, Vec3> FoundGroundHandler;

  // Where the body last stood with ground under its middle (its spawn place
  // until it first lands).
  Vec3 lastSafePosition() const { return _lastSafePosition; }

 protected:
  // Runs at the start of every simulation step (the game stops the walk here).
  virtual void PreSimulationStep(float dt) {}

 private:
  mutable std::vector<RaycastHit> _rayHits;  // kept: the ground probes cast every step
  friend class PhysicsWorld;
  void FixedStep(float dt);
  void WritePose(float alpha);
  bool Sweep(Vec3 from, Vec3 to, float& fraction, Vec3& normal, Vec3& point) const;
  Vec3 Slide(Vec3 p, Vec3 move, bool flat = false) const;
  bool Walkable(Vec3 hitPoint, Vec3 normal, Vec3 capsuleBottom) const;
  bool RoomToStand(Vec3 feet, Vec3 hitPoint, Vec3 normal) const;
  bool GroundUnderMiddle(Vec3 feet) const;
  bool ProbeGround(float distance, Vec3& ground, Vec3& normal);
  void SyncFromTransform();
  void Depenetrate();
  // Below fallRecoveryHeight: back to the last safe place. True if it moved.
  bool RecoverFromFall();

  // Resting: the last full step began and ended here, on the ground, without
  // speed. While nobody moves, pushes or changes the body and nothing solid
  // changes around it, the next step would come to the same: it is skipped.
  struct RestKey {
    float radius, height, skinWidth, stepOffset, slopeLimit;
    Vec3 center;
    int mask;
    constexpr bool operator==(const RestKey&) const = default;
  };
  RestKey MakeRestKey() const;
  bool StillResting() const;
  void RestBox(Vec3& lo, Vec3& hi) const;
  bool _resting = false;
  Vec3 _restPosition;
  RestKey _restKey{};
  uint64_t _changesSeen = 0;  // the world's change mark after the last step

  PhysicsWorld* _world = nullptr;
  Vec3 _position, _prevPosition, _lastWritten;
  Vec3 _writtenPose;  // what WritePose last asked the Transform for
  bool _hasWrittenPose = false;
  bool _hasPose = false;
  Vec3 _velocity;
  Vec3 _movementDirection;
  bool _grounded = false;
  Vec3 _groundNormal{0, 1, 0};
  float _fallingTime = 0;
  bool _jumpedSinceGrounded = false;
  int _jumpCount = 0;
  bool _jumpRequested = false;  // button held
  bool _jumpConsumed = false;   // this request already jumped
  float _jumpRequestAge = 0;
  float _jumpImpulse = 5;
  Vec3 _lastSafePosition;
};

}  // namespace engine

#include "engine/physics/CharacterBody.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(CharacterBody);

namespace {
constexpr Vec3 UP{0, 1, 0};
// How far a grounded body looks down for ground each step, beyond its own fall.
constexpr float GROUND_SNAP = 0.05f;
Vec3 Horizontal(Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

CharacterBody::CharacterBody() = default;

void CharacterBody::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius);
  v("height", height);
  v("skinWidth", skinWidth);
  v("stepOffset", stepOffset);
  v("slopeLimit", slopeLimit);
  v("maxWalkSpeed", maxWalkSpeed);
  v("maxAcceleration", maxAcceleration);
  v("brakingDeceleration", brakingDeceleration);
  v("airControl", airControl);
  v("gravityScale", gravityScale);
  v("canEverJump", canEverJump);
  v("jumpImpulse", _jumpImpulse);
  v("jumpMaxPostGroundedTime", jumpMaxPostGroundedTime);
  v("jumpMaxPreGroundedTime", jumpMaxPreGroundedTime);
  v("jumpMaxCount", jumpMaxCount);
  v("interpolate", interpolate);
  v("fallRecoveryHeight", fallRecoveryHeight);
  if (v.reading()) {
    auto& c = v.context();
    if (!(radius > 0)) c.Fail("radius must be above 0");
    if (!(height >= 2 * radius)) c.Fail("height must be at least twice the radius");
    if (_jumpImpulse < 0) c.Fail("jumpImpulse must not be negative");
    if (jumpMaxCount < 0) c.Fail("jumpMaxCount must not be negative");
    if (skinWidth < 0 || stepOffset < 0) c.Fail("skinWidth and stepOffset must not be negative");
  }
}

btCollisionShape* CharacterBody::CreateShape(Vec3) const {
  return new btCapsuleShape(radius, std::max(0.0f, height - 2 * radius));
}

void CharacterBody::OnEnable() {
  _world = &PhysicsWorld::Get();
  // Enabling (again) puts the body where its Transform is.
  _position = _prevPosition = _lastWritten = transform().position();
  _lastSafePosition = _position;
  _hasPose = true;
  _hasWrittenPose = false;
  _resting = false;
  Collider::OnEnable();
}

void CharacterBody::SetVelocity(Vec3 v) {
  _velocity = v;
  if (v.y > 0) _grounded = false;
}

void CharacterBody::Jump() {
  if (_jumpRequested) return;
  _jumpRequested = true;
  _jumpConsumed = false;
  _jumpRequestAge = 0;
}

void CharacterBody::StopJumping() {
  _jumpRequested = false;
  _jumpConsumed = false;
}

void CharacterBody::TeleportPosition(Vec3 newPosition, bool interpolated, bool updateGround) {
  _resting = false;
  _position = newPosition;
  if (!interpolated || !interpolate) {
    _prevPosition = newPosition;
    transform().SetPosition(newPosition);
    _lastWritten = transform().position();
  }
  if (_world && registered()) _world->PlaceCharacter(*this, newPosition);
  if (updateGround) {
    Vec3 g, n;
    bool was = _grounded;
    _grounded = ProbeGround(stepOffset + skinWidth + GROUND_SNAP, g, n);
    if (_grounded) {
      _velocity.y = 0;
      _fallingTime = 0;
      _jumpCount = 0;
      _jumpedSinceGrounded = false;
      if (!was) FoundGroundHandler.Raise(g, n);
    }
  }
}

bool CharacterBody::Sweep(Vec3 from, Vec3 to, float& fraction, Vec3& normal, Vec3& point) const {
  if (!_world) return false;
  Vec3 off = CapsuleOffset();
  auto hit = _world->SweepCapsule(radius, std::max(0.0f, height - 2 * radius), from + off, to + off,
                                  _world->CollisionMask(gameObject().layer), &gameObject());
  if (!hit) return false;
  fraction = hit->fraction;
  normal = hit->normal;
  point = hit->point;
  return true;
}

// Collide and slide: move until something blocks, then go on along it (up to
// four planes). A flat slide treats every contact as an upright wall, so that
// the round bottom of the capsule cannot ride up an edge higher than the step.
Vec3 CharacterBody::Slide(Vec3 p, Vec3 move, bool flat) const {
  for (int i = 0; i < 4 && move.SqrLength() > 1e-12f; ++i) {
    float f;
    Vec3 n, h;
    if (!Sweep(p, p + move, f, n, h)) return p + move;
    if (flat) {
      n = Horizontal(n);
      if (n.SqrLength() < 1e-8f) return p + move * std::max(0.0f, (f * move.Length() - skinWidth) / move.Length());
      n = n.Normalized();
    }
    const float len = move.Length();
    // The rest of the move is what is left of its length, not (1 - f): the
    // skin must not eat into the slide.
    const float d = std::max(0.0f, f * len - skinWidth);
    p += move * (d / len);
    move *= (len - d) / len;
    const float into = Dot(move, n);
    if (into < 0) move -= n * into;
  }
  return p;
}

bool CharacterBody::Walkable(Vec3 hitPoint, Vec3 normal, Vec3 feet) const {
  const float minUp = std::cos(slopeLimit * DEG2RAD);
  if (normal.y >= minUp) return true;
  if (normal.y <= 0) return false;
  // On the corner of a ledge the capsule sees a tilted normal. A short ray
  // just inside the corner tells whether there is walkable ground there.
  Vec3 inward = Horizontal(hitPoint - feet);
  inward = inward.SqrLength() > 1e-8f ? inward.Normalized() : Horizontal(-normal).Normalized();
  Vec3 origin = hitPoint + inward * 0.02f + UP * 0.05f;
  _world->RaycastAll(origin, -UP, 0.1f, _world->CollisionMask(gameObject().layer), QueryTriggerInteraction::Ignore,
                     _rayHits);
  for (auto& hit : _rayHits) {
    if (hit.object && hit.object->transform().IsChildOf(&transform())) continue;
    return hit.normal.y >= minUp;
  }
  return false;
}

// A corner only holds the body if the body could get up onto the ground behind
// it. Under a low ceiling (the counter below the kiosk roof) it cannot: the
// round bottom would perch on the edge with the head against the ceiling, the
// step-up blocked and the walk blocked by the edge, for as long as nobody walks
// back. Refused, the corner is a steep slope and the fall slides off it.
bool CharacterBody::RoomToStand(Vec3 feet, Vec3 hitPoint, Vec3 normal) const {
  if (normal.y >= std::cos(slopeLimit * DEG2RAD)) return true;  // flat enough: the body is already on it
  const float rise = hitPoint.y + skinWidth - feet.y;
  if (rise <= 0) return true;
  float f;
  Vec3 n, h;
  return !Sweep(feet, feet + UP * rise, f, n, h);
}

bool CharacterBody::GroundUnderMiddle(Vec3 feet) const {
  const float minUp = std::cos(slopeLimit * DEG2RAD);
  _world->RaycastAll(feet + UP * 0.05f, -UP, 0.05f + stepOffset, _world->CollisionMask(gameObject().layer),
                     QueryTriggerInteraction::Ignore, _rayHits);
  for (auto& hit : _rayHits) {
    if (hit.object && hit.object->transform().IsChildOf(&transform())) continue;
    return hit.normal.y >= minUp;
  }
  return false;
}

bool CharacterBody::ProbeGround(float distance, Vec3& ground, Vec3& normal) {
  float f;
  Vec3 n, h;
  if (!Sweep(_position, _position - UP * distance, f, n, h) || !Walkable(h, n, _position)) return false;
  _position -= UP * std::max(0.0f, f * distance - skinWidth);
  if (_world && registered()) _world->PlaceCharacter(*this, _position);
  ground = h;
  normal = n;
  _groundNormal = n;
  return true;
}

void CharacterBody::SyncFromTransform() {
  const Vec3 t = transform().position();
  if (t == _lastWritten) return;
  // Game code moved the Transform: the body goes there.
  _position = _prevPosition = _lastWritten = t;
  if (_world) _world->PlaceCharacter(*this, t);
}

// Something moved into the capsule (a closing door, a shutter): step out of it
// before moving, or every sweep would start stuck inside.
void CharacterBody::Depenetrate() {
  for (int i = 0; i < 4; ++i) {
    Vec3 push = _world->CharacterPenetration(*this);
    if (push.SqrLength() < 1e-8f) return;
    _position += push + push.Normalized() * (skinWidth * 0.5f);
    _world->PlaceCharacter(*this, _position);
  }
}

bool CharacterBody::RecoverFromFall() {
  if (!(_position.y < fallRecoveryHeight)) return false;
  const Vec3 lost = _position;
  Log::Warning("Physics", "'" + gameObject().name + "' fell out of the world at (" + std::to_string(lost.x) + ", " +
                              std::to_string(lost.y) + ", " + std::to_string(lost.z) +
                              "): back at the last place it stood");
  _velocity = {};
  TeleportPosition(_lastSafePosition, false, true);
  return true;
}

CharacterBody::RestKey CharacterBody::MakeRestKey() const {
  return {radius, height, skinWidth, stepOffset, slopeLimit, center, _world->CollisionMask(gameObject().layer)};
}

// Everything a resting step reads: the capsule raised by a step and lowered
// by the ground probes, with room for the probes' corner rays.
void CharacterBody::RestBox(Vec3& lo, Vec3& hi) const {
  const Vec3 mid = _position + CapsuleOffset();
  const float side = radius + skinWidth + 0.1f;
  lo = {std::min(mid.x, _position.x) - side, mid.y - height * 0.5f - stepOffset - GROUND_SNAP - skinWidth - 0.1f,
        std::min(mid.z, _position.z) - side};
  hi = {std::max(mid.x, _position.x) + side, mid.y + height * 0.5f + stepOffset + skinWidth + 0.1f,
        std::max(mid.z, _position.z) + side};
}

bool CharacterBody::StillResting() const {
  if (!_resting || !_grounded || !(_position == _restPosition) || !(_velocity == Vec3{})) return false;
  if (Horizontal(_movementDirection).SqrLength() > 0) return false;
  if (_jumpRequested && !_jumpConsumed) return false;
  if (_world->gravity().y * gravityScale > 0) return false;
  if (!(MakeRestKey() == _restKey)) return false;
  Vec3 lo, hi;
  RestBox(lo, hi);
  return !_world->ChangedNear(*this, lo, hi, _changesSeen);
}

void CharacterBody::FixedStep(float dt) {
  if (!_world || dt <= 0) return;
  SyncFromTransform();
  RecoverFromFall();
  PreSimulationStep(dt);
  if (StillResting()) {
    _prevPosition = _position;
    _changesSeen = _world->ChangeMark();
    return;
  }
  _resting = false;
  const Vec3 start = _position;
  Depenetrate();
  _prevPosition = _position;
  const bool wasGrounded = _grounded;

  // Walking: accelerate the horizontal velocity towards the wished one.
  Vec3 dir = Horizontal(_movementDirection);
  if (dir.SqrLength() > 1) dir = dir.Normalized();
  const Vec3 wish = dir * maxWalkSpeed;
  Vec3 vh = Horizontal(_velocity);
  const float rate = (wish.SqrLength() > 0 ? maxAcceleration : brakingDeceleration) * (_grounded ? 1 : airControl);
  Vec3 delta = wish - vh;
  const float dl = delta.Length(), maxDelta = rate * dt;
  if (dl > maxDelta) delta *= maxDelta / dl;
  vh += delta;
  float vy = _velocity.y;

  // Jumping: a ground jump within the grace time, then mid-air jumps up to the count.
  bool jumped = false;
  if (_jumpRequested && !_jumpConsumed) {
    const bool groundJump = !_jumpedSinceGrounded && (_grounded || _fallingTime < jumpMaxPostGroundedTime);
    const bool airJump = !groundJump && !_grounded && _jumpCount >= 1;
    if (canEverJump && _jumpCount < jumpMaxCount && (groundJump || airJump)) {
      vy = _jumpImpulse;
      _jumpCount++;
      _jumpedSinceGrounded = true;
      _jumpConsumed = true;
      _grounded = false;
      jumped = true;
    } else {
      _jumpRequestAge += dt;
      if (_jumpRequestAge > jumpMaxPreGroundedTime) _jumpConsumed = true;
    }
  }
  if (!jumped) vy += _world->gravity().y * gravityScale * dt;

  Vec3 p = _position;
  float lifted = 0;
  if (_grounded) {
    Vec3 q = Slide(p, UP * stepOffset);
    lifted = q.y - p.y;
    p = q;
  }
  const Vec3 before = p;
  p = Slide(p, vh * dt, true);
  // Walls take away the blocked part of the velocity.
  const Vec3 actual = Horizontal(p - before) / dt;
  if (actual.SqrLength() < vh.SqrLength()) vh = actual;

  Vec3 groundPoint, groundNormal{0, 1, 0};
  bool landed = false;
  const float dy = vy * dt;
  if (dy > 0) {
    Vec3 q = Slide(p, UP * dy);
    if (q.y - p.y < 0.9f * dy) vy = 0;  // head against a ceiling
    p = q;
    _grounded = false;
  } else {
    const float drop = lifted - dy + (wasGrounded ? GROUND_SNAP : 0.0f);
    float f;
    Vec3 n, h;
    // Ground higher than one step above where the step began is an obstacle,
    // however the capsule happens to perch on its edge.
    const float highestGround = _position.y + stepOffset + skinWidth + 1e-3f;
    if (drop > 0 && Sweep(p, p - UP * drop, f, n, h) && h.y <= highestGround && Walkable(h, n, p) &&
        RoomToStand(p - UP * std::max(0.0f, f * drop - skinWidth), h, n)) {
      p -= UP * std::max(0.0f, f * drop - skinWidth);
      landed = true;
      groundPoint = h;
      groundNormal = n;
      vy = 0;
    } else {
      p = Slide(p, -UP * (lifted - dy));
    }
    _grounded = landed;
  }

  _position = p;
  _velocity = {vh.x, vy, vh.z};
  _world->PlaceCharacter(*this, p);
  if (_grounded) {
    _groundNormal = groundNormal;
    // Somewhere to come back to after a fall: ground under the middle of the
    // body, not the corner of a ledge the round bottom still rests on.
    if (landed && GroundUnderMiddle(p)) _lastSafePosition = p;
    _fallingTime = 0;
    _jumpCount = 0;
    _jumpedSinceGrounded = false;
  } else {
    _fallingTime += dt;
    // Past the grace time without a jump, the ground jump is gone.
    if (_fallingTime >= jumpMaxPostGroundedTime && _jumpCount == 0) _jumpCount = 1;
  }
  // At rest where it began: the next step may be skipped.
  _resting = _grounded && wasGrounded && landed && !jumped && _velocity == Vec3{} &&
             (_position - start).SqrLength() < 1e-10f;
  if (_resting) {
    _restPosition = _position;
    _restKey = MakeRestKey();
  }
  _changesSeen = _world->ChangeMark();
  if (_grounded && !wasGrounded) FoundGroundHandler.Raise(groundPoint, groundNormal);
}

void CharacterBody::WritePose(float alpha) {
  const Vec3 p = interpolate ? Lerp(_prevPosition, _position, alpha) : _position;
  // The same pose again leaves the Transform alone: setting it would mark the
  // whole subtree (camera, hands, held things) as moved every frame.
  if (_hasWrittenPose && p == _writtenPose && transform().position() == _lastWritten) return;
  transform().SetPosition(p);
  _lastWritten = transform().position();
  _writtenPose = p;
  _hasWrittenPose = true;
}

}  // namespace engine

#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/physics/CharacterBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
// Rays are finite in Bullet; this keeps float precision at about a millimetre.
constexpr float MAX_RAY_LENGTH = 10000.0f;

btVector3 B(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion B(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat Q(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vec3 p, Quat q) { return btTransform(B(q), B(p)); }

template <class F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(c->TypeName(), std::string(what) + " of '" + c->name() + "' failed: " + e.what());
  }
}
}  // namespace

// Everything the world keeps for one registered collider.
struct ColliderEntry {
  Collider* collider = nullptr;
  CharacterBody* character = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // when standing alone (static, trigger, character)
  RigidbodyState* body = nullptr;             // when it gives a Rigidbody its shape
  bool mobile = false;                        // moves with a Rigidbody or is a character
  // What the Bullet objects were built from.
  Vec4 params;
  Vec3 scale{1, 1, 1};
  Vec3 center;
  int layer = 0;
  bool trigger = false;
  Vec3 pos;
  Quat rot;
  // The transform's world version when pos and rot were last compared with it.
  const Transform* seenTransform = nullptr;
  uint64_t seenVersion = 0;

  bool Dynamic() const;
};

struct RigidbodyState {
  Rigidbody* rb = nullptr;
  ColliderEntry* collider = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  Vec3 lastPos;
  Quat lastRot;
  const Transform* seenTransform = nullptr;
  uint64_t seenVersion = 0;
};

bool ColliderEntry::Dynamic() const { return body && body->body && !body->rb->isKinematic(); }

namespace {
ColliderEntry* EntryOf(const btCollisionObject* o) {
  return o ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
}

bool InHierarchy(const SceneObject& o, const SceneObject* root) {
  return root && o.transform().IsChildOf(&root->transform());
}

// Pairs the world has any use for: contacts need a dynamic body, triggers a
// moving side; nothing on one object meets itself.
bool PairWanted(const ColliderEntry& a, const ColliderEntry& b) {
  if (&a.collider->gameObject() == &b.collider->gameObject()) return false;
  if (a.trigger || b.trigger) return a.mobile || b.mobile;
  return a.Dynamic() || b.Dynamic();
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return PairWanted(*a, *b);
  }
};

// Query filter: the layer mask is one-way (the object's own mask does not
// matter to a query) and triggers are optional.
bool QueryAccepts(const btBroadphaseProxy* p, int layerMask, bool triggers) {
  if (!(p->m_collisionFilterGroup & layerMask)) return false;
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  if (!triggers && !o->hasContactResponse()) return false;
  return EntryOf(o) != nullptr;
}

// Where along from->to (0..1) the ray enters the box lo..hi (0 when it starts
// inside), or more than 1 when it misses; `axis` gets the axis of the face it
// enters through (-1 when it starts inside).
float RayEntersBox(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
                   int* enterAxis = nullptr) {
  float enter = 0, leave = 1;
  int axisIn = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = from[axis], d = to[axis] - from[axis];
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[axis] || o > hi[axis]) return 2;
      continue;
    }
    float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axisIn = axis;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return 2;
  }
  if (enterAxis) *enterAxis = axisIn;
  return enter;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  int mask;
  bool triggers;
  ClosestRay(const btVector3& a, const btVector3& b, int m, bool t)
      : ClosestRayResultCallback(a, b), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!QueryAccepts(p, mask, triggers)) return false;
    // Bullet offers every object whose bounds the ray crosses, in no order; one
    // whose bounds start beyond the nearest hit so far cannot be nearer.
    if (RayEntersBox(m_rayFromWorld, m_rayToWorld, p->m_aabbMin, p->m_aabbMax) > m_closestHitFraction) return false;
    // Boxes (most of the world) are hit exactly here: Bullet's general convex
    // cast costs some ten thousand instructions per object. A ray that starts
    // inside a box is left to Bullet, which does not count it as a hit.
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    const auto* box = static_cast<const btBoxShape*>(o->getCollisionShape());
    const btTransform& pose = o->getWorldTransform();
    const btTransform toLocal = pose.inverse();
    const btVector3 half = box->getHalfExtentsWithMargin();
    int axis = -1;
    const float f = RayEntersBox(toLocal(m_rayFromWorld), toLocal(m_rayToWorld), -half, half, &axis);
    if (axis < 0 && f <= 1) return true;  // starts inside
    if (f > 1 || !(f < m_closestHitFraction)) return false;
    btVector3 normal(0, 0, 0);
    const btVector3 d = toLocal(m_rayToWorld) - toLocal(m_rayFromWorld);
    normal[axis] = d[axis] > 0 ? -1 : 1;
    auto* self = const_cast<ClosestRay*>(this);
    self->m_closestHitFraction = f;
    self->m_collisionObject = o;
    self->m_hitNormalWorld = pose.getBasis() * normal;
    self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
    return false;
  }
};

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
  int mask;
  bool triggers;
  AllRays(const btVector3& a, const btVector3& b, int m, bool t)
      : AllHitsRayResultCallback(a, b), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(p, mask, triggers); }
};

struct TouchCheck : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) touching = true;
    return 0;
  }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
  int mask;
  bool triggers;
  const btCollisionObject* probe;
  std::vector<Collider*> found;
  bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(p, mask, triggers); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObject* other =
        w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
    if (auto* e = EntryOf(other))
      if (std::find(found.begin(), found.end(), e->collider) == found.end()) found.push_back(e->collider);
    return 0;
  }
};

struct SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
  int mask;
  const SceneObject* ignore;
  SweepFilter(const btVector3& a, const btVector3& b, int m, const SceneObject* i)
      : ClosestConvexResultCallback(a, b), mask(m), ignore(i) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!QueryAccepts(p, mask, false)) return false;
    auto* e = EntryOf(static_cast<btCollisionObject*>(p->m_clientObject));
    return !InHierarchy(e->collider->gameObject(), ignore);
  }
};

struct WakeInBox : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* p) override {
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    if (auto* b = btRigidBody::upcast(o); b && !b->isStaticOrKinematicObject()) b->activate(true);
    return true;
  }
};

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms
// up front (about 4 MB, all of it touched). A scene here has a handful of
// moving bodies among still colliders, so a few hundred of each is ample, and
// Bullet takes any beyond the pool from the heap.
btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}
}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  // The count of collider setting writes at the last transform sync.
  uint64_t settingWritesSeen = ~uint64_t{0};

  std::vector<std::unique_ptr<ColliderEntry>> colliders;  // registration order
  std::unordered_map<const Collider*, ColliderEntry*> colliderIndex;
  std::vector<std::unique_ptr<RigidbodyState>> bodies;
  uint64_t nextSerial = 1;

  struct Pair {
    Collider* a;
    Collider* b;
    bool announced = false;
  };
  std::map<std::pair<uint64_t, uint64_t>, Pair> pairs;
  // Kept between steps so that a step allocates nothing: the trigger pairs
  // touching after it (sorted by key) and the character bodies it moves.
  std::vector<std::pair<std::pair<uint64_t, uint64_t>, Pair>> touching;
  std::vector<Ref<CharacterBody>> characters;

  // Solid changes since the oldest mark a resting character body still needs:
  // the box each one touched (before and after) and whose it was.
  struct Change {
    btVector3 lo, hi;
    uint64_t serial;
  };
  std::vector<Change> changes;
  uint64_t changesBase = 0;      // the mark of changes[0]
  uint64_t forgottenBefore = 0;  // marks below this lost their changes (the record overflowed)
  static constexpr size_t MAX_CHANGES = 4096;
  void Note(const btVector3& lo, const btVector3& hi, uint64_t serial) {
    if (changes.size() >= MAX_CHANGES) {
      // Nobody has read them for long (no steps while things moved): every
      // resting body steps in full once instead.
      changesBase += changes.size();
      forgottenBefore = changesBase;
      changes.clear();
    }
    changes.push_back({lo, hi, serial});
  }
  void Note(const btCollisionObject& o, uint64_t serial) {
    if (!o.hasContactResponse()) return;  // triggers stop no sweep
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    Note(lo, hi, serial);
  }
  uint64_t Mark() const { return changesBase + changes.size(); }
  // A copy of the bodies as they stand, as a body's step may add or remove colliders.
  std::vector<Ref<CharacterBody>>& CharactersNow() {
    characters.clear();
    for (auto& e : colliders)
      if (e->character) characters.push_back(e->character);
    return characters;
  }

  ColliderEntry* Find(const Collider* c) const {
    auto it = colliderIndex.find(c);
    return it == colliderIndex.end() ? nullptr : it->second;
  }
  RigidbodyState* Find(const Rigidbody* rb) const {
    for (auto& b : bodies)
      if (b->rb == rb) return b.get();
    return nullptr;
  }
};

// ---------------------------------------------------------------- set-up

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {
  for (int& m : _layerMasks) m = LayerMask::ALL_LAYERS;
  _impl->world.setGravity(B(_gravity));
  _impl->world.getPairCache()->setOverlapFilterCallback(&_impl->filter);
  // Static colliders get new bounds only when they move (SyncTransforms does that).
  _impl->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave before the world goes; take out whatever is left
  // so that Bullet never sees a freed object.
  auto& w = _impl->world;
  for (auto& b : _impl->bodies) {
    if (b->body) w.removeRigidBody(b->body.get());
    b->rb->_state = nullptr;
    b->rb->_world = nullptr;
  }
  for (auto& e : _impl->colliders) {
    if (e->object) w.removeCollisionObject(e->object.get());
    e->collider->_registered = false;
  }
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().GetSubsystem<PhysicsWorld>(); }

void PhysicsWorld::SetGravity(Vec3 g) {
  _gravity = g;
  _impl->world.setGravity(B(g));
  for (auto& b : _impl->bodies)
    if (b->body && b->rb->useGravity()) {
      b->body->setGravity(B(g));
      b->body->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= LayerMask::LAYER_COUNT || b >= LayerMask::LAYER_COUNT) return;
  auto set = [&](int x, int y) {
    if (ignore)
      _layerMasks[x] &= ~LayerMask::Bit(y);
    else
      _layerMasks[x] |= LayerMask::Bit(y);
  };
  set(a, b);
  set(b, a);
  // Existing objects pick up their new masks.
  std::vector<SceneObject*> objs;
  for (auto& e : _impl->colliders)
    if (e->layer == a || e->layer == b) objs.push_back(&e->collider->gameObject());
  for (SceneObject* o : objs) Rebuild(*o);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= LayerMask::LAYER_COUNT || b >= LayerMask::LAYER_COUNT) return false;
  return !(_layerMasks[a] & LayerMask::Bit(b));
}

int PhysicsWorld::CollisionMask(int layer) const {
  return layer >= 0 && layer < LayerMask::LAYER_COUNT ? _layerMasks[layer] : 0;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider* c) {
  if (_impl->Find(c)) return;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = c;
  e->character = dynamic_cast<CharacterBody*>(c);
  e->serial = _impl->nextSerial++;
  _impl->colliderIndex[c] = e.get();
  _impl->colliders.push_back(std::move(e));
  c->_registered = true;
  Rebuild(c->gameObject());
}

void PhysicsWorld::Unregister(Collider* c) {
  ColliderEntry* e = _impl->Find(c);
  if (!e) return;
  // Pairs go first, so that exits are sent while both colliders still exist.
  std::vector<Impl::Pair> gone;
  for (auto it = _impl->pairs.begin(); it != _impl->pairs.end();) {
    if (it->second.a == c || it->second.b == c) {
      if (it->second.announced) gone.push_back(it->second);
      it = _impl->pairs.erase(it);
    } else {
      ++it;
    }
  }
  SceneObject& obj = c->gameObject();
  // Take the Bullet objects out before anything is freed.
  if (e->object) {
    _impl->Note(*e->object, e->serial);
    _impl->world.removeCollisionObject(e->object.get());
  }
  if (e->body && e->body->body) {
    RigidbodyState* s = e->body;
    _impl->Note(*s->body, e->serial);
    if (!s->rb->isKinematic()) {
      s->rb->_velocity = V(s->body->getLinearVelocity());
      s->rb->_angularVelocity = V(s->body->getAngularVelocity());
    }
    _impl->world.removeRigidBody(s->body.get());
    s->body.reset();
    s->motion.reset();
    s->compound.reset();
    s->collider = nullptr;
  }
  _impl->colliderIndex.erase(c);
  std::erase_if(_impl->colliders, [c](auto& p) { return p->collider == c; });
  c->_registered = false;
  Rebuild(obj);

  auto send = [](Collider* self, Collider* other) {
    std::vector<Ref<Component>> comps;
    for (auto& comp : self->gameObject().components()) comps.push_back(comp.get());
    Ref<Collider> otherRef(other);
    for (auto& r : comps) {
      Component* comp = r.Get();
      if (!comp || comp->IsDestroyRequested() || !otherRef) continue;
      Guarded(comp, "OnTriggerExit", [&] { comp->OnTriggerExit(*other); });
    }
  };
  for (auto& p : gone) {
    send(p.a, p.b);
    send(p.b, p.a);
  }
}

void PhysicsWorld::Register(Rigidbody* rb) {
  if (_impl->Find(rb)) return;
  auto s = std::make_unique<RigidbodyState>();
  s->rb = rb;
  rb->_state = s.get();
  rb->_world = this;
  _impl->bodies.push_back(std::move(s));
  Rebuild(rb->gameObject());
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  RigidbodyState* s = _impl->Find(rb);
  if (!s) return;
  if (s->body) {
    _impl->Note(*s->body, s->collider ? s->collider->serial : 0);
    if (!rb->isKinematic()) {
      rb->_velocity = V(s->body->getLinearVelocity());
      rb->_angularVelocity = V(s->body->getAngularVelocity());
    }
    _impl->world.removeRigidBody(s->body.get());
  }
  if (s->collider) s->collider->body = nullptr;
  rb->_state = nullptr;
  rb->_world = nullptr;
  SceneObject& obj = rb->gameObject();
  std::erase_if(_impl->bodies, [rb](auto& p) { return p->rb == rb; });
  Rebuild(obj);
}

void PhysicsWorld::Rebuild(SceneObject& obj) {
  auto& w = _impl->world;
  Transform& t = obj.transform();
  // The registered colliders and body of this object, in component order.
  std::vector<ColliderEntry*> entries;
  RigidbodyState* body = nullptr;
  for (auto& comp : obj.components()) {
    if (auto* c = dynamic_cast<Collider*>(comp.get()))
      if (auto* e = _impl->Find(c)) entries.push_back(e);
    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
      if (auto* s = _impl->Find(rb); s && !body) body = s;
  }
  // Tear down.
  Vec3 keepVelocity, keepAngular;
  bool hadDynamic = false;
  if (body && body->body) {
    if (!body->rb->isKinematic() && !(body->body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT)) {
      keepVelocity = V(body->body->getLinearVelocity());
      keepAngular = V(body->body->getAngularVelocity());
      hadDynamic = true;
    }
    _impl->Note(*body->body, body->collider ? body->collider->serial : 0);
    w.removeRigidBody(body->body.get());
    body->body.reset();
    body->motion.reset();
    body->compound.reset();
    body->collider = nullptr;
  }
  for (ColliderEntry* e : entries) {
    if (e->object) {
      _impl->Note(*e->object, e->serial);
      w.removeCollisionObject(e->object.get());
    }
    e->object.reset();
    e->body = nullptr;
    e->shape.reset();
  }
  if (hadDynamic) {
    body->rb->_velocity = keepVelocity;
    body->rb->_angularVelocity = keepAngular;
  }

  // Build again.
  const Vec3 scale = t.lossyScale();
  const Quat rot = t.rotation();
  const Vec3 pos = t.position();
  const int layer = std::clamp(obj.layer, 0, LayerMask::LAYER_COUNT - 1);
  const int group = LayerMask::Bit(layer), mask = _layerMasks[layer];
  bool hasCharacter = false;
  for (ColliderEntry* e : entries) hasCharacter |= e->character != nullptr;
  ColliderEntry* shapeGiver = nullptr;
  if (body) {
    for (ColliderEntry* e : entries)
      if (!e->collider->isTrigger && !e->character) {
        shapeGiver = e;
        break;
      }
    // A body with triggers only still moves: it is carried by its first trigger.
    if (!shapeGiver)
      for (ColliderEntry* e : entries)
        if (!e->character) {
          shapeGiver = e;
          break;
        }
  }
  int extraSolid = 0;
  for (ColliderEntry* e : entries) {
    e->params = e->collider->ShapeParams();
    e->scale = scale;
    e->center = e->collider->center;
    e->layer = layer;
    e->trigger = e->collider->isTrigger && !e->character;
    e->mobile = body != nullptr || hasCharacter;
    e->shape.reset(e->collider->CreateShape(scale));
    if (e == shapeGiver) continue;
    if (body && !e->trigger && !e->character) ++extraSolid;
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(e->shape.get());
    o->setUserPointer(e);
    int flags = o->getCollisionFlags();
    if (e->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= e->mobile ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    // A static collider sleeps, as Bullet does with its own static bodies: its
    // bounds are then refreshed only when SyncTransforms moves it, not twice
    // in every step.
    o->setActivationState(e->mobile ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (e->character) {
      e->pos = (e->character->_hasPose ? e->character->_position : pos) + e->character->CapsuleOffset();
      e->rot = Quat();
    } else {
      e->pos = pos + rot * e->center.Scale(scale);
      e->rot = rot;
    }
    o->setWorldTransform(Pose(e->pos, e->rot));
    w.addCollisionObject(o.get(), group, mask);
    _impl->Note(*o, e->serial);
    e->object = std::move(o);
  }
  if (extraSolid > 0)
    Log::Warning("Physics", "'" + obj.name + "': a Rigidbody takes its shape from the first collider only; " +
                                std::to_string(extraSolid) + " more follow it without mass");

  if (body && shapeGiver) {
    RigidbodyState& s = *body;
    Rigidbody& rb = *s.rb;
    s.collider = shapeGiver;
    shapeGiver->body = &s;
    btCollisionShape* shape = shapeGiver->shape.get();
    Vec3 offset = shapeGiver->center.Scale(scale);
    if (offset.SqrLength() > 0) {
      s.compound = std::make_unique<btCompoundShape>();
      s.compound->addChildShape(Pose(offset, Quat()), shape);
      shape = s.compound.get();
    }
    const bool kinematic = rb.isKinematic();
    const float mass = kinematic ? 0.0f : std::max(rb.mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    s.motion = std::make_unique<btDefaultMotionState>(Pose(pos, rot));
    btRigidBody::btRigidBodyConstructionInfo info(mass, s.motion.get(), shape, inertia);
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setUserPointer(shapeGiver);
    if (kinematic) s.body->setCollisionFlags(s.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (shapeGiver->trigger)
      s.body->setCollisionFlags(s.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Bullet keeps (1 - damping) of the speed per second; drag d keeps e^-d.
    auto damp = [](float d) { return d <= 0 ? 0.0f : 1.0f - std::exp(-d); };
    s.body->setDamping(damp(rb.drag()), damp(rb.angularDrag()));
    if (rb.freezeRotation()) s.body->setAngularFactor(0);
    if (!rb.useGravity()) s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    w.addRigidBody(s.body.get(), group, mask);
    if (!rb.useGravity()) s.body->setGravity(btVector3(0, 0, 0));
    if (kinematic) {
      // A re-added mass-0 body would otherwise be put to sleep and stop following.
      s.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      s.body->forceActivationState(ACTIVE_TAG);
      s.body->activate(true);
      s.body->setLinearVelocity(B(rb._velocity));
      s.body->setAngularVelocity(B(rb._angularVelocity));
    }
    s.lastPos = pos;
    s.lastRot = rot;
    _impl->Note(*s.body, shapeGiver->serial);
  }
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::SyncTransforms() {
  auto& w = _impl->world;
  std::vector<SceneObject*> rebuild;
  // With no collider setting written since the last look, only the transforms
  // and the layers (plain fields of the object) need comparing; a character
  // body's own settings are plain fields, so characters are compared in full.
  const bool settingsSeen = _impl->settingWritesSeen == g_colliderSettingWrites;
  _impl->settingWritesSeen = g_colliderSettingWrites;
  for (auto& ep : _impl->colliders) {
    ColliderEntry& e = *ep;
    SceneObject& obj = e.collider->gameObject();
    Transform& t = obj.transform();
    // Only a transform whose world version moved can have a new pose or scale.
    const bool moved = e.seenTransform != &t || e.seenVersion != t.worldVersion();
    const bool compareSettings = !settingsSeen || e.character;
    if ((compareSettings &&
         (!(e.params == e.collider->ShapeParams()) || !(e.center == e.collider->center.get()) ||
          e.trigger != (e.collider->isTrigger && !e.character))) ||
        e.layer != std::clamp(obj.layer, 0, LayerMask::LAYER_COUNT - 1) || (moved && !(e.scale == t.lossyScale()))) {
      if (std::find(rebuild.begin(), rebuild.end(), &obj) == rebuild.end()) rebuild.push_back(&obj);
      continue;
    }
    if (!moved) continue;
    e.seenTransform = &t;
    e.seenVersion = t.worldVersion();
    if (!e.object || e.character) continue;
    const Quat rot = t.rotation();
    const Vec3 pos = t.position() + rot * e.center.Scale(e.scale);
    if (pos == e.pos && rot == e.rot) continue;
    btVector3 oldMin, oldMax;
    e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), oldMin, oldMax);
    e.pos = pos;
    e.rot = rot;
    e.object->setWorldTransform(Pose(pos, rot));
    w.updateSingleAabb(e.object.get());
    if (!e.trigger) {
      // Bodies resting on or against a moved collider wake up.
      btVector3 mn, mx;
      e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), mn, mx);
      WakeInBox wake;
      btVector3 margin(0.05f, 0.05f, 0.05f);
      btVector3 lo(std::min(oldMin.x(), mn.x()), std::min(oldMin.y(), mn.y()), std::min(oldMin.z(), mn.z()));
      btVector3 hi(std::max(oldMax.x(), mx.x()), std::max(oldMax.y(), mx.y()), std::max(oldMax.z(), mx.z()));
      _impl->broadphase.aabbTest(lo - margin, hi + margin, wake);
      _impl->Note(lo, hi, e.serial);
    }
  }
  for (SceneObject* o : rebuild) Rebuild(*o);

  for (auto& sp : _impl->bodies) {
    RigidbodyState& s = *sp;
    if (!s.body) continue;
    Transform& t = s.rb->transform();
    if (s.seenTransform == &t && s.seenVersion == t.worldVersion()) continue;
    s.seenTransform = &t;
    s.seenVersion = t.worldVersion();
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    if (pos == s.lastPos && rot == s.lastRot) continue;
    const btTransform pose = Pose(pos, rot);
    const uint64_t serial = s.collider ? s.collider->serial : 0;
    _impl->Note(*s.body, serial);  // where it was
    if (s.rb->isKinematic()) {
      s.motion->setWorldTransform(pose);
      s.body->setWorldTransform(pose);
    } else {
      // Game code moved a dynamic body: it is teleported there.
      s.body->setWorldTransform(pose);
      s.body->setInterpolationWorldTransform(pose);
      s.motion->setWorldTransform(pose);
      s.body->activate(true);
    }
    w.updateSingleAabb(s.body.get());
    _impl->Note(*s.body, serial);  // where it is now
    s.lastPos = pos;
    s.lastRot = rot;
  }
}

void PhysicsWorld::PreUpdate(float deltaTime, float) {
  if (fixedTimeStep <= 0) return;
  if (!_phaseSet) {
    // Half a step in hand: a frame rate equal to the step rate, with the usual
    // jitter of a few milliseconds, then gives exactly one step per frame
    // instead of flickering between none and two.
    _accumulator = 0.5 * fixedTimeStep;
    _phaseSet = true;
  }
  _accumulator += deltaTime;
  const double tolerance = fixedTimeStep * 1e-4;
  int steps = 0;
  while (_accumulator + tolerance >= fixedTimeStep && steps < maxStepsPerFrame) {
    Step(fixedTimeStep);
    _accumulator -= fixedTimeStep;
    ++steps;
  }
  if (_accumulator >= fixedTimeStep) _accumulator = std::fmod(_accumulator, double(fixedTimeStep));
  if (_accumulator < 0) _accumulator = 0;
  _alpha = float(_accumulator / fixedTimeStep);
  std::vector<Ref<CharacterBody>>& chars = _impl->CharactersNow();
  for (auto& c : chars)
    if (c && c->registered()) c->WritePose(_alpha);
}

void PhysicsWorld::Step(float dt) {
  auto& w = _impl->world;
  SyncTransforms();

  std::vector<Ref<CharacterBody>>& chars = _impl->CharactersNow();
  for (auto& c : chars)
    if (c && c->registered()) c->FixedStep(dt);
  // What every resting body has seen is no longer needed.
  uint64_t oldestNeeded = _impl->Mark();
  for (auto& c : chars)
    if (c && c->registered() && c->_resting) oldestNeeded = std::min(oldestNeeded, c->_changesSeen);
  if (oldestNeeded > _impl->changesBase) {
    const size_t drop = std::min<uint64_t>(oldestNeeded - _impl->changesBase, _impl->changes.size());
    _impl->changes.erase(_impl->changes.begin(), _impl->changes.begin() + static_cast<ptrdiff_t>(drop));
    _impl->changesBase += drop;
  }

  w.stepSimulation(dt, 0);

  for (auto& sp : _impl->bodies) {
    RigidbodyState& s = *sp;
    if (!s.body || s.rb->isKinematic() || !s.body->isActive()) continue;
    const btTransform& x = s.body->getWorldTransform();
    if (s.collider && !s.collider->trigger) {
      // The way it went this step: from where it was to where it is.
      btVector3 lo, hi, lo0, hi0;
      s.body->getCollisionShape()->getAabb(x, lo, hi);
      s.body->getCollisionShape()->getAabb(Pose(s.lastPos, s.lastRot), lo0, hi0);
      lo.setMin(lo0);
      hi.setMax(hi0);
      _impl->Note(lo, hi, s.collider->serial);
    }
    Transform& t = s.rb->transform();
    t.SetPosition(V(x.getOrigin()));
    t.SetRotation(Q(x.getRotation()));
    s.lastPos = t.position();
    s.lastRot = t.rotation();
  }

  // Trigger pairs touching after this step.
  w.updateAabbs();
  w.computeOverlappingPairs();
  auto& now = _impl->touching;
  now.clear();
  btBroadphasePairArray& arr = w.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < arr.size(); ++i) {
    auto* oa = static_cast<btCollisionObject*>(arr[i].m_pProxy0->m_clientObject);
    auto* ob = static_cast<btCollisionObject*>(arr[i].m_pProxy1->m_clientObject);
    ColliderEntry* a = EntryOf(oa);
    ColliderEntry* b = EntryOf(ob);
    if (!a || !b || !(a->trigger || b->trigger)) continue;
    TouchCheck check;
    w.contactPairTest(oa, ob, check);
    if (!check.touching) continue;
    if (a->serial > b->serial) std::swap(a, b);
    now.push_back({{a->serial, b->serial}, {a->collider, b->collider, false}});
  }
  std::sort(now.begin(), now.end(), [](auto& x, auto& y) { return x.first < y.first; });
  now.erase(std::unique(now.begin(), now.end(), [](auto& x, auto& y) { return x.first == y.first; }), now.end());
  auto touchingNow = [&now](const std::pair<uint64_t, uint64_t>& key) {
    auto it = std::lower_bound(now.begin(), now.end(), key, [](auto& x, auto& k) { return x.first < k; });
    return it != now.end() && it->first == key;
  };
  std::vector<Impl::Pair> exits;
  std::vector<std::pair<uint64_t, uint64_t>> enters;
  for (auto it = _impl->pairs.begin(); it != _impl->pairs.end();) {
    if (!touchingNow(it->first)) {
      if (it->second.announced) exits.push_back(it->second);
      it = _impl->pairs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, p] : now)
    if (!_impl->pairs.count(key)) {
      _impl->pairs[key] = p;
      enters.push_back(key);
    }
  _stepCount++;

  // Callbacks may disable or destroy colliders: every call checks that the pair still stands.
  auto deliver = [this](std::pair<uint64_t, uint64_t> key, Collider* self, Collider* other, bool enter) {
    std::vector<Ref<Component>> comps;
    for (auto& comp : self->gameObject().components()) comps.push_back(comp.get());
    for (auto& r : comps) {
      if (enter && !_impl->pairs.count(key)) return;
      Component* comp = r.Get();
      if (!comp || comp->IsDestroyRequested()) continue;
      if (enter)
        Guarded(comp, "OnTriggerEnter", [&] { comp->OnTriggerEnter(*other); });
      else
        Guarded(comp, "OnTriggerExit", [&] { comp->OnTriggerExit(*other); });
    }
  };
  for (auto& p : exits) {
    // Both sides are still registered: a collider that left took its pairs with it.
    deliver({}, p.a, p.b, false);
    deliver({}, p.b, p.a, false);
  }
  for (auto& key : enters) {
    auto it = _impl->pairs.find(key);
    if (it == _impl->pairs.end()) continue;
    it->second.announced = true;
    Collider* a = it->second.a;
    Collider* b = it->second.b;
    deliver(key, a, b, true);
    deliver(key, b, a, true);
  }
}

size_t PhysicsWorld::TriggerPairCount() const { return _impl->pairs.size(); }

// ---------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) {
  Vec3 dir = direction.Normalized();
  if (dir.SqrLength() == 0 || !(maxDistance > 0)) return std::nullopt;
  SyncTransforms();
  float len = std::min(maxDistance, MAX_RAY_LENGTH);
  bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                    : triggers == QueryTriggerInteraction::Collide;
  btVector3 from = B(origin), to = B(origin + dir * len);
  ClosestRay cb(from, to, layerMask, hitTriggers);
  _impl->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  ColliderEntry* e = EntryOf(cb.m_collisionObject);
  if (!e) return std::nullopt;
  RaycastHit h;
  h.collider = e->collider;
  h.object = &e->collider->gameObject();
  h.point = V(cb.m_hitPointWorld);
  h.normal = V(cb.m_hitNormalWorld).Normalized();
  h.distance = cb.m_closestHitFraction * len;
  return h;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  RaycastAll(origin, direction, maxDistance, layerMask, triggers, hits);
  return hits;
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits) {
  hits.clear();
  Vec3 dir = direction.Normalized();
  if (dir.SqrLength() == 0 || !(maxDistance > 0)) return;
  SyncTransforms();
  float len = std::min(maxDistance, MAX_RAY_LENGTH);
  bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                    : triggers == QueryTriggerInteraction::Collide;
  btVector3 from = B(origin), to = B(origin + dir * len);
  AllRays cb(from, to, layerMask, hitTriggers);
  _impl->world.rayTest(from, to, cb);
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    ColliderEntry* e = EntryOf(cb.m_collisionObjects[i]);
    if (!e) continue;
    RaycastHit h;
    h.collider = e->collider;
    h.object = &e->collider->gameObject();
    h.point = V(cb.m_hitPointWorld[i]);
    h.normal = V(cb.m_hitNormalWorld[i]).Normalized();
    h.distance = cb.m_hitFractions[i] * len;
    hits.push_back(h);
  }
  // Bullet reports them in no particular order. A ray meets few things: an
  // insertion sort, stable and without the merge sort's buffer.
  for (size_t i = 1; i < hits.size(); ++i)
    for (size_t j = i; j > 0 && hits[j].distance < hits[j - 1].distance; --j) std::swap(hits[j], hits[j - 1]);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  if (!(radius > 0)) return {};
  SyncTransforms();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(Pose(center, Quat()));
  OverlapCollect cb;
  cb.mask = layerMask;
  cb.triggers = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                               : triggers == QueryTriggerInteraction::Collide;
  cb.probe = &probe;
  _impl->world.contactTest(&probe, cb);
  return cb.found;
}

std::optional<SweepHit> PhysicsWorld::SweepCapsule(float radius, float cylinderHeight, Vec3 from, Vec3 to,
                                                   int layerMask, const SceneObject* ignore) const {
  if ((to - from).SqrLength() < 1e-14f) return std::nullopt;
  btCapsuleShape capsule(radius, std::max(0.0f, cylinderHeight));
  btVector3 a = B(from), b = B(to);
  SweepFilter cb(a, b, layerMask, ignore);
  _impl->world.convexSweepTest(&capsule, Pose(from, Quat()), Pose(to, Quat()), cb);
  if (!cb.hasHit()) return std::nullopt;
  SweepHit h;
  ColliderEntry* e = EntryOf(cb.m_hitCollisionObject);
  h.collider = e ? e->collider : nullptr;
  h.point = V(cb.m_hitPointWorld);
  h.normal = V(cb.m_hitNormalWorld).Normalized();
  h.fraction = cb.m_closestHitFraction;
  return h;
}

void PhysicsWorld::PlaceCharacter(CharacterBody& body, Vec3 feet) {
  ColliderEntry* e = _impl->Find(&body);
  if (!e || !e->object) return;
  const Vec3 pos = feet + body.CapsuleOffset();
  if (pos == e->pos && e->object->getWorldTransform().getOrigin() == B(pos)) return;
  _impl->Note(*e->object, e->serial);
  e->pos = pos;
  e->object->setWorldTransform(Pose(e->pos, Quat()));
  _impl->world.updateSingleAabb(e->object.get());
  _impl->Note(*e->object, e->serial);
}

uint64_t PhysicsWorld::ChangeMark() const { return _impl->Mark(); }

bool PhysicsWorld::ChangedNear(const CharacterBody& body, Vec3 lo, Vec3 hi, uint64_t since) const {
  if (since < _impl->forgottenBefore || since < _impl->changesBase) return true;
  const ColliderEntry* self = _impl->Find(&body);
  const uint64_t own = self ? self->serial : 0;
  const btVector3 a = B(lo), b = B(hi);
  for (size_t i = static_cast<size_t>(since - _impl->changesBase); i < _impl->changes.size(); ++i) {
    const auto& c = _impl->changes[i];
    if (c.serial == own && own != 0) continue;
    if (c.lo.x() <= b.x() && c.hi.x() >= a.x() && c.lo.y() <= b.y() && c.hi.y() >= a.y() && c.lo.z() <= b.z() &&
        c.hi.z() >= a.z())
      return true;
  }
  return false;
}

namespace {
// Collects the push that takes the character out of what it overlaps; the
// deepest contact on each axis direction wins, so two walls of a corner add up.
struct PenetrationCollect : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  int mask;
  Vec3 plus, minus;  // per-axis largest positive and negative push
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!QueryAccepts(p, mask, false)) return false;
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o == self) return false;
    auto* e = EntryOf(o);
    // Dynamic bodies bounce off the character; they never shove it.
    if (e->Dynamic()) return false;
    return !InHierarchy(e->collider->gameObject(), &EntryOf(self)->collider->gameObject());
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = -cp.getDistance();
    if (depth <= 0) return 0;
    // The normal on B points from B towards A.
    Vec3 n = V(cp.m_normalWorldOnB);
    if (w0->getCollisionObject() != self) n = -n;
    const Vec3 push = n * depth;
    plus = {std::max(plus.x, push.x), std::max(plus.y, push.y), std::max(plus.z, push.z)};
    minus = {std::min(minus.x, push.x), std::min(minus.y, push.y), std::min(minus.z, push.z)};
    return 0;
  }
};
}  // namespace

Vec3 PhysicsWorld::CharacterPenetration(const CharacterBody& body) const {
  ColliderEntry* e = _impl->Find(&body);
  if (!e || !e->object) return {};
  PenetrationCollect cb;
  cb.self = e->object.get();
  cb.mask = CollisionMask(e->layer);
  _impl->world.contactTest(e->object.get(), cb);
  return cb.plus + cb.minus;
}

// ---------------------------------------------------------------- rigid body access

Vec3 PhysicsWorld::BodyVelocity(const Rigidbody& rb) const {
  auto* s = rb._state;
  if (!s || !s->body) return rb._velocity;
  return V(s->body->getLinearVelocity());
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& rb, Vec3 v) {
  rb._velocity = v;
  auto* s = rb._state;
  if (!s || !s->body || rb.isKinematic()) return;
  s->body->setLinearVelocity(B(v));
  s->body->activate(true);
}

Vec3 PhysicsWorld::BodyAngularVelocity(const Rigidbody& rb) const {
  auto* s = rb._state;
  if (!s || !s->body) return rb._angularVelocity;
  return V(s->body->getAngularVelocity());
}

void PhysicsWorld::SetBodyAngularVelocity(Rigidbody& rb, Vec3 v) {
  rb._angularVelocity = v;
  auto* s = rb._state;
  if (!s || !s->body || rb.isKinematic()) return;
  s->body->setAngularVelocity(B(v));
  s->body->activate(true);
}

void PhysicsWorld::AddBodyForce(Rigidbody& rb, Vec3 f, int mode) {
  auto* s = rb._state;
  if (!s || !s->body || rb.isKinematic()) return;
  btRigidBody& b = *s->body;
  const float m = rb.mass();
  switch (static_cast<ForceMode>(mode)) {
    case ForceMode::Force:
      b.applyCentralForce(B(f));
      break;
    case ForceMode::Acceleration:
      b.applyCentralForce(B(f * m));
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(B(f));
      break;
    case ForceMode::VelocityChange:
      b.setLinearVelocity(b.getLinearVelocity() + B(f));
      break;
  }
  b.activate(true);
}

bool PhysicsWorld::BodySleeping(const Rigidbody& rb) const {
  auto* s = rb._state;
  return s && s->body && !rb.isKinematic() && !s->body->isActive();
}

void PhysicsWorld::WakeBody(Rigidbody& rb) {
  if (auto* s = rb._state; s && s->body) s->body->activate(true);
}

std::optional<Vec3> PhysicsWorld::BodyPosition(const Rigidbody& rb) const {
  auto* s = rb._state;
  if (!s || !s->body) return std::nullopt;
  return V(s->body->getWorldTransform().getOrigin());
}

}  // namespace engine

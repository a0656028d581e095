/*
 * Stores a node's pose relative to its parent and derives the world pose on demand. Setters write
 * local values and call LocalChanged, which marks the subtree stale; world getters go through
 * World(), which recomputes from the parent chain on the first read after a change. World setters
 * first convert their value into the parent's space, then follow the same path.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(Transform);

void Transform::Fields(FieldVisitor& v) {
  v("position", _localPosition);
  v("rotation", _localRotation);
  v("scale", _localScale);
  // Reading writes the fields directly, so the work of the setters is done here: a loaded rotation
  // may not have unit length, and cached world values must be dropped.
  if (v.reading()) {
    _localRotation = _localRotation.Normalized();
    LocalChanged();
  }
}

uint64_t Transform::NextWorldVersion() {
  static uint64_t last = 0;
  return ++last;
}

void Transform::MarkWorldChanged() {
  _worldDirty = true;
  _worldVersion = NextWorldVersion();
  for (Transform* c : _children)
    if (!c->_worldDirty) c->MarkWorldChanged();
}

void Transform::MarkLayoutStale() {
  for (Transform* t = this; t && !t->_layoutStale; t = t->_parent) t->_layoutStale = true;
}

void Transform::UpdateWorld() const {
  // The same arithmetic as walking the chain on every call, done once per change.
  const Mat4 local = Mat4::TRS(_localPosition, _localRotation, _localScale);
  if (_parent) {
    // World() refreshes a stale parent first, so the recursion climbs as far as the staleness
    // goes.
    const Transform& p = _parent->World();
    _world = p._world * local;
    _worldPosition = p._world.MultiplyPoint(_localPosition);
    _worldRotation = (p._worldRotation * _localRotation).Normalized();
    // Scales multiply per axis, which ignores any skew from rotated, unevenly scaled parents.
    _lossyScale = p._lossyScale.Scale(_localScale);
  } else {
    _world = local;
    _worldPosition = _localPosition;
    _worldRotation = _localRotation;
    _lossyScale = _localScale;
  }
  _inverseValid = false;
  _worldDirty = false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == _parent || newParent == this) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // The world pose has to be read before relinking, because afterwards it would be derived from
  // the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (_parent) std::erase(_parent->_children, this);
  _parent = newParent;
  if (_parent) _parent->_children.push_back(this);
  SceneObject::NoteHierarchyChange();
  MarkWorldChanged();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = _parent ? _parent->lossyScale() : Vec3::One();
    // World scale 6 under a parent scale of 2 gives local 3; under a parent scale near zero the
    // world value is kept to avoid dividing by it.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    LocalChanged();
  }
}

Transform* Transform::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Transform* c : _children) {
    if (c->gameObject().IsDestroyRequested() || c->gameObject().name != head) continue;
    if (slash == std::string::npos) return c;
    // A failed search below one match goes on to the next sibling of the same name, so "A/B" is
    // found even if only the second A has a B.
    if (Transform* r = c->Find(path.substr(slash + 1))) return r;
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!_parent) return 0;
  auto& s = _parent->_children;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

Vec3 Transform::position() const { return World()._worldPosition; }

void Transform::SetPosition(Vec3 p) {
  _localPosition = _parent ? _parent->worldToLocalMatrix().MultiplyPoint(p) : p;
  LocalChanged();
}

Quat Transform::rotation() const { return World()._worldRotation; }

void Transform::SetRotation(Quat q) {
  // Solves parent * local = q for local, hence the parent's inverse on the left.
  _localRotation = _parent ? (_parent->rotation().Inverse() * q).Normalized() : q.Normalized();
  LocalChanged();
}

Vec3 Transform::lossyScale() const { return World()._lossyScale; }

Mat4 Transform::localToWorldMatrix() const { return World()._world; }

Mat4 Transform::worldToLocalMatrix() const {
  // Must come before the test: a refresh clears _inverseValid, and the inverse is then rebuilt
  // only when asked for.
  World();
  if (!_inverseValid) {
    _worldInverse = _world.Inverse();
    _inverseValid = true;
  }
  return _worldInverse;
}

void Transform::Translate(Vec3 d, Space space) {
  if (space == Space::Self) d = rotation() * d;
  SetPosition(position() + d);
}

void Transform::Rotate(Vec3 e, Space space) {
  Quat q = Quat::Euler(e);
  if (space == Space::Self) {
    // Multiplying on the right turns about the node's own axes; the world case multiplies on the
    // left.
    _localRotation = (_localRotation * q).Normalized();
    LocalChanged();
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, worldUp));
}

}  // namespace engine

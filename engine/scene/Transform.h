#pragma once
// Position, rotation and scale relative to a parent. Every scene object has
// exactly one Transform (or a RectTransform, for interface elements) as its first
// component. World values are derived from the parent chain when asked for and
// kept until this transform or one of its ancestors changes: a change marks the
// subtree below it stale (once; a stale node's subtree is stale already), so a
// still scene costs no matrix work however often it is read.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
  LO_COMPONENT(Transform)
 public:
  void Fields(FieldVisitor& v) override;

  Transform* parent() const { return _parent; }
  // Keeps the world pose by default, as a reparent in the editor does.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const { return _children.at(index); }
  const std::vector<Transform*>& children() const { return _children; }
  // Child by name, or by a path of names separated by '/'.
  Transform* Find(const std::string& path) const;
  Transform* root();
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;

  Vec3 localPosition() const { return _localPosition; }
  void SetLocalPosition(Vec3 p) {
    _localPosition = p;
    LocalChanged();
  }
  Quat localRotation() const { return _localRotation; }
  void SetLocalRotation(Quat q) {
    _localRotation = q.Normalized();
    LocalChanged();
  }
  Vec3 localScale() const { return _localScale; }
  void SetLocalScale(Vec3 s) {
    _localScale = s;
    LocalChanged();
  }
  Vec3 localEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) {
    _localRotation = Quat::Euler(e);
    LocalChanged();
  }

  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 lossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }

  void Translate(Vec3 d, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());

  // Changes whenever the world pose may have changed (a local value of this
  // transform or of an ancestor was set, or the parent changed), so a copy
  // kept elsewhere (a collider in the physics world) knows when to follow.
  // Drawn from one counter for all transforms: no two states share a value,
  // even across a transform replaced by another at the same address.
  uint64_t worldVersion() const { return _worldVersion; }
  // Moves (from the same counter) whenever a local value of this transform,
  // or an interface rectangle's own value, is set to something new, and when
  // the transform is made. The highest stamp along a chain of parents thus
  // moves whenever anything on that chain changed, shown or hidden.
  uint64_t changeStamp() const { return _changeStamp; }

  // Set when a local value of this transform or of one below it changed since
  // the interface last laid this subtree out, so the layout can pass over the
  // subtrees nothing touched. A set flag means the parents' flags are set too,
  // so marking stops at the first node already marked (a hidden subtree may
  // break that, but showing it changes the hierarchy, which lays everything
  // out again); only the interface's layout clears it, so elsewhere it stays
  // set and marking costs one test.
  bool layoutStale() const { return _layoutStale; }
  void ClearLayoutStale() { _layoutStale = false; }

 protected:
  // Subclasses that write the local values directly call this afterwards.
  void LocalChanged() {
    LayoutChanged();
    if (!_worldDirty) MarkWorldChanged();
  }
  // A value the interface layout reads changed, but not the world pose.
  void LayoutChanged() {
    _changeStamp = NextWorldVersion();
    if (!_layoutStale) MarkLayoutStale();
  }

  Vec3 _localPosition;
  Quat _localRotation;
  Vec3 _localScale{1, 1, 1};

 private:
  friend class SceneObject;
  friend class Engine;
  // Marks this subtree stale. Below a stale node everything is stale already,
  // so the walk stops there.
  void MarkWorldChanged();
  void MarkLayoutStale();
  void UpdateWorld() const;
  const Transform& World() const {
    if (_worldDirty) UpdateWorld();
    return *this;
  }

  Transform* _parent = nullptr;
  std::vector<Transform*> _children;

  // World values as of the last read (valid while !_worldDirty).
  mutable bool _worldDirty = true;
  bool _layoutStale = true;
  mutable bool _inverseValid = false;
  static uint64_t NextWorldVersion();
  uint64_t _worldVersion = NextWorldVersion();
  uint64_t _changeStamp = NextWorldVersion();
  mutable Mat4 _world;
  mutable Mat4 _worldInverse;
  mutable Vec3 _worldPosition;
  mutable Quat _worldRotation;
  mutable Vec3 _lossyScale{1, 1, 1};
};

}  // namespace engine

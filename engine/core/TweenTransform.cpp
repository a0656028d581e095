/*
 * Builds ready-made tweens for a Transform from getter and setter lambdas and hands them to the
 * running TweenManager. Moves, turns and scalings go through Make to a value tween; shakes and the
 * punch store an origin at startup and combine it with each offset. The lambdas hold the Transform
 * by reference, so each tween is tied to it with SetTarget, and the manager drops the tween once
 * that target is destroyed.
 */
#include "engine/core/TweenTransform.h"

#include <memory>

#include "engine/core/TweenManager.h"

namespace engine {
namespace {
template <class T, class G, class S>
TweenHandle Make(Transform& t, G get, S set, T to, float duration) {
  return TweenManager::Get().To<T>(std::move(get), std::move(set), to, duration).SetTarget(&t);
}

// The origin is read when the shake starts, not when it is made.
template <class Read, class Write>
TweenHandle MakeShake(Transform& t, float duration, const ShakeSettings& s, Read read, Write write) {
  // Shared, because one lambda fills the origin and the other reads it later, and both outlive
  // this call.
  auto origin = std::make_shared<decltype(read())>();
  return TweenManager::Get()
      .Shake(
          duration, s, [origin, read] { *origin = read(); }, [origin, write](Vec3 off) { write(*origin, off); })
      .SetTarget(&t);
}
}  // namespace

TweenHandle DoMove(Transform& t, Vec3 to, float duration) {
  return Make<Vec3>(
      t, [&t] { return t.position(); }, [&t](const Vec3& v) { t.SetPosition(v); }, to, duration);
}
TweenHandle DoLocalMove(Transform& t, Vec3 to, float duration) {
  return Make<Vec3>(
      t, [&t] { return t.localPosition(); }, [&t](const Vec3& v) { t.SetLocalPosition(v); }, to, duration);
}
TweenHandle DoLocalMoveX(Transform& t, float to, float duration) {
  return Make<float>(
      t, [&t] { return t.localPosition().x; },
      [&t](const float& x) {
        // The other axes are read afresh on each write, so an X tween and a Y tween can run on one
        // Transform together.
        Vec3 p = t.localPosition();
        t.SetLocalPosition({x, p.y, p.z});
      },
      to, duration);
}
TweenHandle DoLocalMoveY(Transform& t, float to, float duration) {
  return Make<float>(
      t, [&t] { return t.localPosition().y; },
      [&t](const float& y) {
        Vec3 p = t.localPosition();
        t.SetLocalPosition({p.x, y, p.z});
      },
      to, duration);
}
TweenHandle DoRotate(Transform& t, Quat to, float duration) {
  return Make<Quat>(
      t, [&t] { return t.rotation(); }, [&t](const Quat& q) { t.SetRotation(q); }, to, duration);
}
// The angles become a quaternion up front, so the tween blends towards an orientation and does not
// see the angles themselves.
TweenHandle DoRotate(Transform& t, Vec3 e, float duration) { return DoRotate(t, Quat::Euler(e), duration); }
TweenHandle DoLocalRotate(Transform& t, Quat to, float duration) {
  return Make<Quat>(
      t, [&t] { return t.localRotation(); }, [&t](const Quat& q) { t.SetLocalRotation(q); }, to, duration);
}
TweenHandle DoLocalRotate(Transform& t, Vec3 e, float duration) { return DoLocalRotate(t, Quat::Euler(e), duration); }
TweenHandle DoScale(Transform& t, Vec3 to, float duration) {
  return Make<Vec3>(
      t, [&t] { return t.localScale(); }, [&t](const Vec3& v) { t.SetLocalScale(v); }, to, duration);
}
TweenHandle DoScale(Transform& t, float uniform, float duration) {
  return DoScale(t, Vec3{uniform, uniform, uniform}, duration);
}

TweenHandle DoShakePosition(Transform& t, float duration, const ShakeSettings& s) {
  // Offsets are added to the stored origin, not to the current position, so they do not pile up;
  // other local moves of t during the shake are overwritten.
  return MakeShake(
      t, duration, s, [&t] { return t.localPosition(); },
      [&t](const Vec3& origin, Vec3 off) { t.SetLocalPosition(origin + off); });
}
TweenHandle DoShakeRotation(Transform& t, float duration, const ShakeSettings& s) {
  // The offset is taken as Euler angles; a zero offset adds no turn, so the shake ends on the
  // origin.
  return MakeShake(
      t, duration, s, [&t] { return t.localRotation(); },
      [&t](const Quat& origin, Vec3 off) { t.SetLocalRotation(origin * Quat::Euler(off)); });
}
TweenHandle DoShakeScale(Transform& t, float duration, const ShakeSettings& s) {
  // Strength is added, not multiplied: at scale 1, a strength of 1 lets an axis range from 0 to 2.
  return MakeShake(
      t, duration, s, [&t] { return t.localScale(); },
      [&t](const Vec3& origin, Vec3 off) { t.SetLocalScale(origin + off); });
}
TweenHandle DoPunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  // With scale 1, punch 0.2, elasticity 0.5 and 5 segments, the first two waypoints give scales of
  // 1.2 and 0.92.
  auto origin = std::make_shared<Vec3>();
  return TweenManager::Get()
      .Punch(
          duration, punch, vibrato, elasticity, [origin, &t] { *origin = t.localScale(); },
          [origin, &t](Vec3 off) { t.SetLocalScale(*origin + off); })
      .SetTarget(&t);
}

}  // namespace engine

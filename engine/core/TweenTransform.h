#pragma once
// Tween shortcuts for transforms. Each tween is tied to the transform, so it
// dies (without callbacks) when the transform's object is destroyed, and can be
// reached with TweenManager::Kill/Pause/Play(&transform). Rotations take the
// shortest turn. They use the running engine's TweenManager.
#include "engine/core/TweenHandle.h"
#include "engine/core/TweenShake.h"
#include "engine/scene/Transform.h"

namespace engine {

TweenHandle DoMove(Transform& t, Vec3 to, float duration);
TweenHandle DoLocalMove(Transform& t, Vec3 to, float duration);
TweenHandle DoLocalMoveX(Transform& t, float to, float duration);
TweenHandle DoLocalMoveY(Transform& t, float to, float duration);
TweenHandle DoRotate(Transform& t, Quat to, float duration);
TweenHandle DoRotate(Transform& t, Vec3 toEulerDegrees, float duration);
TweenHandle DoLocalRotate(Transform& t, Quat to, float duration);
TweenHandle DoLocalRotate(Transform& t, Vec3 toEulerDegrees, float duration);
TweenHandle DoScale(Transform& t, float uniform, float duration);
TweenHandle DoScale(Transform& t, Vec3 to, float duration);

// Shakes of the local position, local rotation (strength in degrees per axis)
// or local scale; each ends exactly at the value it started from.
TweenHandle DoShakePosition(Transform& t, float duration, const ShakeSettings& settings = {});
TweenHandle DoShakeRotation(Transform& t, float duration, const ShakeSettings& settings = {});
TweenHandle DoShakeScale(Transform& t, float duration, const ShakeSettings& settings = {});
// A springy push of the local scale by `punch`, back to where it began.
TweenHandle DoPunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

}  // namespace engine

#pragma once
// The terms the movement states' transition rules share.
#include <cmath>

#include "engine/core/Math.h"
#include "engine/physics/CharacterBody.h"
#include "engine/scene/Transform.h"
#include "game/player/IMovementInput.h"

namespace MovementRules {

// The input counts as zero when its squared length is below 1e-10.
inline bool IsZero(engine::Vec2 v) { return v.SqrLength() < 1e-10f; }

// Longer than 1 is cut to 1; shorter stays as it is.
inline engine::Vec2 Normalise(engine::Vec2 v) {
  float sq = v.SqrLength();
  return sq > 1 ? v / std::sqrt(sq) : v;
}

// The jump button, while the body is still within its post-ground grace.
inline bool JumpRequest(IMovementInput& input, const engine::CharacterBody& body) {
  return input.ReadJumpButton() && body.fallingTime() < body.jumpMaxPostGroundedTime;
}

// Input (x right, y forward) turned from the body's frame into world space.
inline engine::Vec3 WorldDirection(const engine::CharacterBody& body, engine::Vec2 v) {
  return body.transform().TransformDirection(engine::Vec3(v.x, 0, -v.y));
}

}  // namespace MovementRules

#include "game/visitors/HumanAnimator.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

using namespace engine;

LO_REGISTER_COMPONENT(HumanAnimator);

namespace {
constexpr float TWO_PI = 6.28318530718f;
// How fast the stride fades in or out (full amount per second).
constexpr float BLEND_RATE = 4.0f;
}  // namespace

void HumanAnimator::Fields(FieldVisitor& v) {
  v("_body", _body);
  v("_leftLeg", _leftLeg);
  v("_rightLeg", _rightLeg);
  v("_leftArm", _leftArm);
  v("_rightArm", _rightArm);
  v("_model", _model);
  v("_swingAngle", _swingAngle);
  v("_stridesPerSecond", _stridesPerSecond);
  v("_bobHeight", _bobHeight);
}

void HumanAnimator::Awake() {
  if (_body) _bodyRest = _body->localPosition();
}

bool HumanAnimator::GetBool(const std::string& name) const {
  auto it = _bools.find(name);
  return it != _bools.end() && it->second;
}

void HumanAnimator::Update() {
  float dt = Time::deltaTime();
  bool moving = GetBool(MOVE_PARAMETER);
  _amount = std::clamp(_amount + (moving ? dt : -dt) * BLEND_RATE, 0.0f, 1.0f);
  if (_amount > 0)
    _phase = std::fmod(_phase + dt * _stridesPerSecond * TWO_PI, TWO_PI);
  else
    _phase = 0;
  float s = std::sin(_phase);
  _swing = s * _swingAngle * _amount;
  // Two steps per stride: the body is highest as the legs pass each other.
  float bob = std::fabs(std::cos(_phase)) * _bobHeight * _amount;
  Pose(_swing, bob);
  PickClip(dt);
}

void HumanAnimator::TriggerPay() {
  if (SkinnedModelRenderer* m = _model.Get())
    if (m->Play(PAY_CLIP, 0.15f, false, true)) _payLeft = PAY_TIME;
}

void HumanAnimator::PickClip(float dt) {
  SkinnedModelRenderer* m = _model.Get();
  if (!m) return;
  Vec3 here = transform().position();
  float pace = _lastPositionKnown && dt > 0 ? Distance(here, _lastPosition) / dt : 0;
  _lastPosition = here;
  _lastPositionKnown = true;
  // Walking on the spot (a test, a blocked path) keeps the clip's own pace.
  m->speed = GetBool(MOVE_PARAMETER) && pace > 0.05f ? std::clamp(pace / WALK_CLIP_SPEED, 0.6f, 2.0f) : 1.0f;
  if (_payLeft > 0) {
    _payLeft -= dt;
    return;
  }
  if (GetBool(MOVE_PARAMETER))
    m->Play(WALK_CLIP);
  else if (GetBool(TALK_PARAMETER))
    m->Play(TALK_CLIP);
  else
    m->Play(IDLE_CLIP);
}

void HumanAnimator::Pose(float swing, float bob) {
  if (_leftLeg) _leftLeg->SetLocalEulerAngles({swing, 0, 0});
  if (_rightLeg) _rightLeg->SetLocalEulerAngles({-swing, 0, 0});
  // Arms swing against the leg on their own side.
  if (_leftArm) _leftArm->SetLocalEulerAngles({-swing * 0.8f, 0, 0});
  if (_rightArm) _rightArm->SetLocalEulerAngles({swing * 0.8f, 0, 0});
  if (_body) _body->SetLocalPosition(_bodyRest + Vec3{0, bob, 0});
}

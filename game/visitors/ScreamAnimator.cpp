/*
 * Moves a figure while enabled by swinging limb transforms around their rest rotations, by playing
 * clips on a skinned model, or both, depending on which references are set. OnEnable captures the
 * rest pose that Update offsets and OnDisable restores, so Update relies on OnEnable having run
 * first.
 */
#include "game/visitors/ScreamAnimator.h"

#include <cmath>

#include "engine/data/Fields.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

LO_REGISTER_COMPONENT(ScreamAnimator);

using namespace engine;

void ScreamAnimator::Fields(FieldVisitor& v) {
  v("_limbs", _limbs);
  v("_amplitude", _amplitude);
  v("_speed", _speed);
  v("_model", _model);
}

bool ScreamAnimator::TurnHead() {
  SkinnedModelRenderer* m = _model.Get();
  if (!m || !m->loadedModel()) return false;
  if (!_headTurned) {
    // The model may have been held at speed 0 until now, and at that speed the clip would stay on
    // its first frame.
    m->speed = 1;
    m->Play(HEAD_TURN_CLIP, 0, false, true);
    _headTurned = true;
  }
  return true;
}

void ScreamAnimator::OnEnable() {
  if (SkinnedModelRenderer* m = _model.Get()) {
    m->speed = 1;
    m->PlayOnce(LUNGE_CLIP, SCREAM_CLIP, 0.1f);
  }
  _rest.clear();
  for (auto& limb : _limbs) _rest.push_back(limb ? limb->localRotation() : Quat());
  _clock = 0;
}

void ScreamAnimator::Update() {
  _clock += Time::deltaTime();
  for (size_t i = 0; i < _limbs.size() && i < _rest.size(); ++i) {
    if (!_limbs[i]) continue;
    // Two incommensurate waves per axis give a jerky, never-repeating motion
    // without drawing from the run's random source.
    float p = _clock * _speed + static_cast<float>(i) * 1.7f;
    Vec3 e{_amplitude.x * std::sin(p) * std::sin(p * 2.3f + 0.5f), _amplitude.y * std::sin(p * 1.3f + 1.1f),
           _amplitude.z * std::sin(p * 0.7f + 2.0f) * std::cos(p * 3.1f)};
    // The swing is applied to the stored rest rotation, not the current one, so offsets do not add
    // up over time.
    _limbs[i]->SetLocalRotation(_rest[i] * Quat::Euler(e));
  }
}

void ScreamAnimator::OnDisable() {
  if (SkinnedModelRenderer* m = _model.Get()) m->Play(IDLE_CLIP, 0);
  for (size_t i = 0; i < _limbs.size() && i < _rest.size(); ++i)
    if (_limbs[i]) _limbs[i]->SetLocalRotation(_rest[i]);
}

/*
 * Moves the figure around the pose captured in OnEnable; OnDisable puts that pose back, so
 * repeated showings do not drift.
 */
#include "game/onboarding/DancingFigure.h"

#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

LO_REGISTER_COMPONENT(DancingFigure);

void DancingFigure::Fields(FieldVisitor& v) {
  v("_beatsPerSecond", _beatsPerSecond);
  v("_sway", _sway);
  v("_bob", _bob);
  v("_turn", _turn);
}

void DancingFigure::OnEnable() {
  _restPosition = transform().localPosition();
  _restRotation = transform().localRotation();
  _clock = 0;
}

Vec3 DancingFigure::Offset(float t) const {
  // A beat is half a wave: at 2.1 beats per second a full sway takes 2 / 2.1, about 0.95 s.
  float phase = t * _beatsPerSecond * PI;
  // The doubled phase under fabs gives two hops per beat, both upwards for a positive _bob.
  return {std::sin(phase) * _sway, std::fabs(std::sin(phase * 2)) * _bob, 0};
}

float DancingFigure::Yaw(float t) const { return std::sin(t * _beatsPerSecond * PI) * _turn; }

void DancingFigure::Update() {
  _clock += Time::deltaTime();
  // Turned by the rest rotation, so the sway follows the figure's own side axis.
  transform().SetLocalPosition(_restPosition + _restRotation * Offset(_clock));
  transform().SetLocalRotation(_restRotation * Quat::Euler(0, Yaw(_clock), 0));
}

void DancingFigure::OnDisable() {
  transform().SetLocalPosition(_restPosition);
  transform().SetLocalRotation(_restRotation);
}

/*
 * Every late update reads the flames' X scale, turns it into a share of full strength, and sets
 * the light's intensity and range from that share. The flicker factor, computed from the clock and
 * the component's own settings, multiplies only the intensity. Without a light the update does
 * nothing.
 */
#include "game/devices/FlameLight.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/render/Light.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/shell/ComfortSettings.h"

LO_REGISTER_COMPONENT(FlameLight);

using namespace engine;

void FlameLight::Fields(FieldVisitor& v) {
  v("_light", _light);
  v("_sizeFrom", _sizeFrom);
  v("_fullSize", _fullSize);
  v("_intensity", _intensity);
  v("_range", _range);
  v("_flicker", _flicker);
  v("_speed", _speed);
  v("_phase", _phase);
  // Writing the test as a negated > also rejects NaN; SizeShare divides by this value.
  if (v.reading() && !(_fullSize > 0)) v.context().Fail("_fullSize must be greater than 0");
}

void FlameLight::Awake() {
  if (!_light) _light = gameObject().GetComponent<Light>();
}

float FlameLight::SizeShare(float size) const { return std::clamp(size / _fullSize, 0.0f, 1.0f); }

float FlameLight::FlickerAt(double seconds) const {
  double t = (seconds + _phase) * _speed;
  // Incommensurate wobbles: never quite repeating.
  double w = 0.5 * std::sin(t * 7.3) + 0.3 * std::sin(t * 13.1 + 1.7) + 0.2 * std::sin(t * 23.9 + 4.1);
  // Now and then the flames gutter: a short sharp dip.
  double gutter = std::pow(std::max(0.0, std::sin(t * 1.37 + 0.6)), 24.0);
  // At _flicker 0.35, w = -1 together with a full gutter would give 1 - 0.35 * 1.5 = 0.475; larger
  // settings can go below 0, hence the clamp.
  double f = 1.0 + _flicker * (0.6 * w - 0.9 * gutter);
  return static_cast<float>(std::max(0.0, f));
}

void FlameLight::LateUpdate() {
  Light* light = _light.Get();
  if (!light) return;
  const Transform& from = _sizeFrom ? *_sizeFrom : transform();
  float share = SizeShare(std::fabs(from.localScale().x));
  // Reduced flashing: the fire burns steady.
  const float flicker = ComfortSettings::Get().reduceFlashing() ? 1.0f : FlickerAt(Time::time());
  // Size 1 of 2 gives share 0.5: intensity 2.5 * 0.5 = 1.25 before flicker, range 5 * 0.675 =
  // 3.375.
  light->intensity = _intensity * share * flicker;
  // A small fire lights only what is near it.
  light->range = _range * (0.35f + 0.65f * share);
}

#include "engine/render/Light.h"

#include "engine/data/Fields.h"
#include "engine/render/RenderList.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(Light);

void Light::Fields(FieldVisitor& v) {
  v("lightType", type);  // "type" names the component class in scene data
  v("color", color);
  v("intensity", intensity);
  v("range", range);
  v("spotAngle", spotAngle);
  v("cullingMask", cullingMask);
  v("halo", halo);
  v("shadows", shadows);
  if (v.reading()) {
    if (range < 0) v.context().Fail("range must not be negative");
    if (halo < 0) v.context().Fail("halo must not be negative");
    if (spotAngle <= 0 || spotAngle >= 180) v.context().Fail("spotAngle must be between 0 and 180 degrees");
  }
}

void Light::OnEnable() { RenderList<Light>::Add(this); }
void Light::OnDisable() { RenderList<Light>::Remove(this); }
Light::~Light() { RenderList<Light>::Remove(this); }

const std::vector<Light*>& Light::activeLights() { return RenderList<Light>::Items(); }

float Light::Attenuation(float d, float range) {
  if (range <= 0 || d >= range) return 0;
  // Steep near the lamp, measured against the range so that a wider lamp
  // reaches further, and a window that brings it to exactly 0 at the range.
  float x = d / range;
  float window = Clamp01(1 - x * x * x * x);
  return window * window / (1 + 25 * x * x);
}

float Light::SpotFactor(float angleFromAxisDeg, float spotAngleDeg) {
  // Smooth across the outer 30% of the cone, measured on the cosine as the shader does.
  float outer = spotAngleDeg * 0.5f;
  float cosOuter = std::cos(outer * DEG2RAD), cosInner = std::cos(outer * 0.7f * DEG2RAD);
  float c = std::cos(angleFromAxisDeg * DEG2RAD);
  float t = Clamp01((c - cosOuter) / (cosInner - cosOuter));
  return t * t * (3 - 2 * t);
}

}  // namespace engine

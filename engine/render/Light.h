#pragma once
// A light source. Switching the component off (SetEnabled(false)) or hiding its
// object takes the light out of the scene at once.
//   point:       from the object's position in every direction, out to `range`
//   spot:        a cone along the object's forward (-Z), `spotAngle` wide
//   directional: parallel light along the object's forward (moonlight)
// Falloff is steep on purpose: a lamp lights its patch and the night keeps the
// rest.
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/scene/Component.h"

namespace engine {

enum class LightType { Point, Spot, Directional };

class Light : public Component {
  LO_COMPONENT(Light)
 public:
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;

  LightType type = LightType::Point;
  Color color{1, 0.85f, 0.6f, 1};  // warm sodium-lamp default
  float intensity = 1;
  float range = 8;       // metres; nothing beyond it is lit
  float spotAngle = 60;  // full cone angle, degrees
  int cullingMask = ~0;  // layers it lights
  // Diameter in metres of the soft glow drawn around the bulb (0: none). The
  // glow goes out with the light, so a flickering lamp flickers visibly.
  float halo = 0;
  // Spot lights only: things with castShadows standing in the cone throw
  // shadows. At most Renderer::MAX_SHADOWS lights do so at once (the nearest
  // to the camera).
  bool shadows = false;

  // How strongly this light reaches a point at `distance` (0 beyond the range),
  // before colour, intensity and the angle to the surface. The shaders use the
  // same curve.
  static float Attenuation(float distance, float range);
  // Falloff across a spot cone for the angle between the axis and the point,
  // degrees.
  static float SpotFactor(float angleFromAxisDeg, float spotAngleDeg);

  // Lights that are on, in the order they were switched on.
  static const std::vector<Light*>& activeLights();
};

}  // namespace engine

LO_ENUM_NAMES(engine::LightType, "point", "spot", "directional");

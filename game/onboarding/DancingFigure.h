#pragma once
// Makes a figure dance on the spot while it is shown: it sways from side to
// side, bobs on each beat and turns a little with the sway. A pure function of
// the time since it was shown, so it repeats exactly.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class DancingFigure : public engine::Component {
  LO_COMPONENT(DancingFigure)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  // The pose offset at `t` seconds: position (x sway, y bob) and yaw in degrees.
  engine::Vec3 Offset(float t) const;
  float Yaw(float t) const;

 private:
  float _beatsPerSecond = 2.1f;
  float _sway = 0.12f;
  float _bob = 0.07f;
  float _turn = 18;
  engine::Vec3 _restPosition;
  engine::Quat _restRotation;
  float _clock = 0;
};

#pragma once
// The light a fire throws on the walls: it flickers the way flames do (a few
// unrelated wobbles and the odd sharp dip) and burns as bright and as far as
// the fire is big, so a fire shrinking under the spray darkens the kiosk with
// it. The flicker is computed from time, not drawn from the game's random
// source, so a burning fire never shifts the game's draws.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Light;
class Transform;
}  // namespace engine

class FlameLight : public engine::Component {
  LO_COMPONENT(FlameLight)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  // The share of full strength for a fire of the given size: 0 when out, 1 at
  // _fullSize and beyond.
  float SizeShare(float size) const;
  // The flicker factor at a time, about 1 on average.
  float FlickerAt(double seconds) const;

 private:
  engine::Ref<engine::Light> _light;
  // Whose X scale is the fire's size (the flames); the light's own object
  // when empty.
  engine::Ref<engine::Transform> _sizeFrom;
  float _fullSize = 2;
  float _intensity = 2.5f;
  float _range = 5;
  // 0: steady; 1: dips to black.
  float _flicker = 0.35f;
  float _speed = 1;
  // Seconds added to the clock, so two fires do not flicker in step.
  float _phase = 0;
};

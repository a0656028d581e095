#pragma once
// The street lamps. Once a minute (the first time at once) there is a 30 in
// 100 chance that they flicker 2 to 4 times; a flicker always ends with them
// on. With reduced flashing a flicker is a steady dim instead (SoftFlicker).
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "game/devices/LightGlowMeshes.h"
#include "game/devices/SoftFlicker.h"

namespace engine {
class Light;
}

class StreetLightsControll : public engine::Component {
  LO_COMPONENT(StreetLightsControll)
public:
  static constexpr float DRAW_PERIOD = 60.0f;
  // A draw below this (of 0..99) starts a flicker.
  static constexpr int FLICKER_CHANCE = 30;
  static constexpr float FLICKER_MIN = 0.25f;
  static constexpr float FLICKER_MAX = 0.5f;
  static constexpr int FLICKERS_MIN = 2;
  static constexpr int FLICKERS_MAX = 4;

  void Fields(engine::FieldVisitor &v) override;
  void Start() override;
  void OnDisable() override;

  void EnableLights();
  void DisableLights();
  bool lightsOn() const { return _on; }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetLights(std::vector<engine::Ref<engine::Light>> lights) {
    _lights = std::move(lights);
  }
  std::vector<engine::Ref<engine::MeshRenderer>> &lightMeshes() {
    return _glow.meshes();
  }

private:
  engine::Sequence Schedule();
  engine::Sequence Flicker();
  void Switch(bool on);

  std::vector<engine::Ref<engine::Light>> _lights;
  // The lamps' emissive bulbs, dark while the lamps are off.
  LightGlowMeshes _glow;
  SoftFlicker _soft;
  bool _on = true;
};

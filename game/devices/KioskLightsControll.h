#pragma once
// The kiosk's own lights, switched by the player at the light switch. From
// 600 s into a run each departing visitor may make them fail: they flicker a
// few times and stay off, and the grill goes off with them. The lever on the
// switch shows the state (up when on, turned over when off).
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "game/devices/LightGlowMeshes.h"
#include "game/devices/SoftFlicker.h"

namespace engine {
class Light;
class Transform;
} // namespace engine
class ClientMoveAwaySource;
class ShawarmaAppliance;

class KioskLightsControll : public engine::Component {
  LO_COMPONENT(KioskLightsControll)
public:
  // Seconds into a run before departures can make the lights fail.
  static constexpr float FAILURE_ARM_DELAY = 600.0f;
  // Each flicker step lasts a random time in this range (seconds).
  static constexpr float FLICKER_MIN = 0.25f;
  static constexpr float FLICKER_MAX = 0.5f;
  // The failure flickers 2, 3 or 4 times.
  static constexpr int FLICKERS_MIN = 2;
  static constexpr int FLICKERS_MAX = 4;

  void Fields(engine::FieldVisitor &v) override;
  // Puts the fittings in line with lightEnabled and arms the failures after 600
  // s.
  void Start() override;
  void OnDestroy() override;
  void OnDisable() override;

  void EnableLights();
  void DisableLights();
  bool lightEnabled() const { return _lightEnabled; }
  // True once the failures listen to departing visitors.
  bool failuresArmed() const { return _armed; }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetParts(std::vector<engine::Ref<engine::Light>> lights,
                ClientMoveAwaySource *spawner, engine::Transform *lever,
                ShawarmaAppliance *grill, int chanceToDropLights = 100);
  std::vector<engine::Ref<engine::MeshRenderer>> &lightMeshes() {
    return _glow.meshes();
  }

private:
  engine::Sequence ArmFailures();
  engine::Sequence Failure();
  void OnClientMoveAway();
  void SwitchLights(bool on);
  void TurnLever(float xDegrees);

  std::vector<engine::Ref<engine::Light>> _lights;
  engine::Ref<ClientMoveAwaySource> _humansSpawner;
  int _chanceToDropLights = 100;
  engine::Ref<engine::Transform> _lever;
  engine::Ref<ShawarmaAppliance> _shawarmaAppliance;
  // The emissive tube and bulb meshes that go dark with the lights.
  LightGlowMeshes _glow;
  SoftFlicker _soft;
  bool _lightEnabled = false;
  bool _switchedOnce = false;

  bool _armed = false;
  engine::SubscriptionId _departureSubscription = 0;
};

#include "game/devices/StreetLightsControll.h"

#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/devices/SoftFlicker.h"

LO_REGISTER_COMPONENT(StreetLightsControll);

void StreetLightsControll::Fields(engine::FieldVisitor &v) {
  v("_lights", _lights);
  v("_lightMeshes", _glow.meshes());
}

void StreetLightsControll::Start() { StartSequence(Schedule()); }

void StreetLightsControll::Switch(bool on) {
  _on = on;
  // A softened burst shows its steady dim until it ends.
  if (_soft.holding())
    return;
  for (auto &light : _lights)
    if (engine::Light *l = light.Get())
      l->SetEnabled(on);
  _glow.Apply(on);
}

void StreetLightsControll::OnDisable() {
  // A burst cut short by deactivation never ends by itself.
  if (!_soft.holding())
    return;
  _soft.Release(_lights);
  Switch(_on);
}

void StreetLightsControll::EnableLights() { Switch(true); }
void StreetLightsControll::DisableLights() { Switch(false); }

engine::Sequence StreetLightsControll::Schedule() {
  for (;;) {
    if (engine::Random::Range(0, 100) < FLICKER_CHANCE)
      StartSequence(Flicker());
    co_await engine::Wait(DRAW_PERIOD);
  }
}

engine::Sequence StreetLightsControll::Flicker() {
  int flickers = engine::Random::Range(FLICKERS_MIN, FLICKERS_MAX + 1);
  // The same draws and waits either way, so reduced flashing never shifts the
  // night's random course.
  const bool soft = _soft.Begin(_lights, _glow);
  for (int i = 0; i < flickers; ++i) {
    DisableLights();
    co_await engine::Wait(engine::Random::Range(FLICKER_MIN, FLICKER_MAX));
    EnableLights();
    co_await engine::Wait(engine::Random::Range(FLICKER_MIN, FLICKER_MAX));
  }
  if (soft)
    _soft.End(_lights);
  EnableLights();
}

/*
 * Player switching and random failures both go through EnableLights and DisableLights, which
 * update the fittings, the lever and the on/off state together. Start applies the initial state,
 * then a sequence waits out the arming delay and subscribes to departures; each departure makes a
 * draw that may start Failure. While _soft holds a dim, SwitchLights leaves the fittings alone but
 * the state keeps changing, so whoever ends the hold must call SwitchLights again.
 */
#include "game/devices/KioskLightsControll.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "game/devices/ClientMoveAwaySource.h"
#include "game/kiosk/ShawarmaAppliance.h"

LO_REGISTER_COMPONENT(KioskLightsControll);

namespace {
constexpr const char *TAG = "KioskLightsControll";
}

void KioskLightsControll::Fields(engine::FieldVisitor &v) {
  v("_lights", _lights);
  v("_humansSpawner", _humansSpawner);
  v("_chanceToDropLights", _chanceToDropLights);
  v("_lever", _lever);
  v("_shawarmaAppliance", _shawarmaAppliance);
  v("_lightMeshes", _glow.meshes());
}

void KioskLightsControll::SetParts(
    std::vector<engine::Ref<engine::Light>> lights,
    ClientMoveAwaySource *spawner, engine::Transform *lever,
    ShawarmaAppliance *grill, int chanceToDropLights) {
  _lights = std::move(lights);
  _humansSpawner = spawner;
  _lever = lever;
  _shawarmaAppliance = grill;
  _chanceToDropLights = chanceToDropLights;
}

void KioskLightsControll::Start() {
  // The fittings in the scene are drawn lit; the run starts with the switch
  // off.
  if (_lightEnabled)
    EnableLights();
  else
    DisableLights();
  StartSequence(ArmFailures());
}

void KioskLightsControll::OnDestroy() {
  // The handler captures this, so it must not outlive the component; a zero id means ArmFailures
  // has not subscribed.
  if (ClientMoveAwaySource *spawner = _humansSpawner.Get();
      spawner && _departureSubscription)
    spawner->ClientMoveAwayHandler.Unsubscribe(_departureSubscription);
  _departureSubscription = 0;
}

void KioskLightsControll::SwitchLights(bool on) {
  // A softened failure shows its steady dim until it ends.
  if (_soft.holding())
    return;
  for (auto &light : _lights)
    if (engine::Light *l = light.Get())
      l->SetEnabled(on);
  _glow.Apply(on);
}

void KioskLightsControll::TurnLever(float xDegrees) {
  engine::Transform *lever = _lever.Get();
  if (!lever)
    return;
  // A zero-length turn: the lever jumps to the new position.
  engine::DoLocalRotate(*lever, engine::Vec3{xDegrees, 0, 0}, 0.0f);
}

void KioskLightsControll::EnableLights() {
  SwitchLights(true);
  TurnLever(0);
  _lightEnabled = true;
  _switchedOnce = true;
}

void KioskLightsControll::DisableLights() {
  SwitchLights(false);
  // EnableLights has no matching step, so the grill is not switched back on with the lights.
  if (ShawarmaAppliance *grill = _shawarmaAppliance.Get();
      grill && grill->IsEnable)
    grill->SetEnabled();
  TurnLever(180);
  _lightEnabled = false;
  _switchedOnce = true;
}

engine::Sequence KioskLightsControll::ArmFailures() {
  co_await engine::Wait(FAILURE_ARM_DELAY);
  ClientMoveAwaySource *spawner = _humansSpawner.Get();
  if (!spawner) {
    engine::Log::Error(TAG, "no visitor spawner in _humansSpawner: the kiosk "
                            "lights will not fail this run");
    co_return;
  }
  _departureSubscription =
      spawner->ClientMoveAwayHandler.Subscribe([this] { OnClientMoveAway(); });
  _armed = true;
}

void KioskLightsControll::OnClientMoveAway() {
  int draw = engine::Random::Range(0, 100);
  // Draws run from 0 to 99, so the default of 100 starts a failure at each departure.
  if (_chanceToDropLights >= draw)
    StartSequence(Failure());
}

engine::Sequence KioskLightsControll::Failure() {
  // The integer upper bound is exclusive, hence the + 1. With 2 flickers the lights go off, on,
  // off, on, off over four waits, 1 to 2 seconds in all.
  int flickers = engine::Random::Range(FLICKERS_MIN, FLICKERS_MAX + 1);
  // The same draws, waits and switches either way (the grill goes off all the
  // same); reduced flashing only changes what the fittings show.
  const bool soft = _soft.Begin(_lights, _glow);
  // Must follow Begin: a soft burst is holding by then, so this changes the state without blacking
  // out the fittings.
  DisableLights();
  for (int i = 0; i < flickers; ++i) {
    co_await engine::Wait(engine::Random::Range(FLICKER_MIN, FLICKER_MAX));
    EnableLights();
    co_await engine::Wait(engine::Random::Range(FLICKER_MIN, FLICKER_MAX));
    DisableLights();
  }
  if (soft) {
    // End comes first because SwitchLights does nothing while a hold remains; if another burst
    // still holds, the dim stays and that burst shows the state later.
    _soft.End(_lights);
    SwitchLights(_lightEnabled);
  }
}

void KioskLightsControll::OnDisable() {
  // A failure cut short by deactivation never ends by itself.
  if (!_soft.holding())
    return;
  // Release before switching, or SwitchLights would return early and leave the fittings dimmed.
  _soft.Release(_lights);
  SwitchLights(_lightEnabled);
}

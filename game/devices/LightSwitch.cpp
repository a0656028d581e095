/*
 * Using the switch while looking at it runs the base interaction, then flips the kiosk lights
 * according to their current state. That state lives in KioskLightsControll, so after a failure
 * has turned the lights off the next use turns them on.
 */
#include "game/devices/LightSwitch.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/devices/KioskLightsControll.h"

LO_REGISTER_COMPONENT(LightSwitch);

void LightSwitch::Fields(engine::FieldVisitor &v) {
  InterectableItem::Fields(v);
  v("_kioskLightsControll", _kioskLightsControll);
}

void LightSwitch::OnInteract() {
  if (!isPlayerLooking)
    return;
  InterectableItem::OnInteract();
  KioskLightsControll *lights = _kioskLightsControll.Get();
  if (!lights) {
    engine::Log::Error(
        "LightSwitch",
        "no KioskLightsControll in _kioskLightsControll: nothing to switch");
    return;
  }
  if (lights->lightEnabled())
    lights->DisableLights();
  else
    lights->EnableLights();
}

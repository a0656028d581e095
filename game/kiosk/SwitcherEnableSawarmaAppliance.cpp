/*
 * Lets the look and the use through only while the kiosk lights are on, and an accepted use
 * toggles the grill. The lights are asked afresh each time, so no state about them is kept here.
 */
#include "game/kiosk/SwitcherEnableSawarmaAppliance.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/devices/KioskLightsControll.h"
#include "game/kiosk/ShawarmaAppliance.h"

LO_REGISTER_COMPONENT(SwitcherEnableSawarmaAppliance);

namespace {
constexpr const char *TAG = "SwitcherEnableSawarmaAppliance";
}

void SwitcherEnableSawarmaAppliance::Fields(engine::FieldVisitor &v) {
  InterectableItem::Fields(v);
  v("_kioskLightsControll", _kioskLightsControll);
  v("_shawarmaAppliance", _shawarmaAppliance);
  v("_arrowCanvas", _arrowCanvas);
}

void SwitcherEnableSawarmaAppliance::SetParts(KioskLightsControll *lights,
                                              ShawarmaAppliance *grill,
                                              engine::Transform *arrow) {
  _kioskLightsControll = lights;
  _shawarmaAppliance = grill;
  _arrowCanvas = arrow;
}

bool SwitcherEnableSawarmaAppliance::LightsOn() const {
  KioskLightsControll *lights = _kioskLightsControll.Get();
  if (!lights) {
    engine::Log::Error(TAG, "no KioskLightsControll in _kioskLightsControll: "
                            "the grill switch stays dead");
    // False makes both callers refuse, and the error is logged again at each such attempt.
    return false;
  }
  return lights->lightEnabled();
}

void SwitcherEnableSawarmaAppliance::OnLookEnter() {
  if (LightsOn())
    InterectableItem::OnLookEnter();
}

void SwitcherEnableSawarmaAppliance::OnInteract() {
  // The look is tested first, so a use without it neither asks the lights nor logs. The lights are
  // tested again because they may have gone out since the look began.
  if (!isPlayerLooking || !LightsOn())
    return;
  InterectableItem::OnInteract();
  if (ShawarmaAppliance *grill = _shawarmaAppliance.Get())
    grill->SetEnabled();
  else
    engine::Log::Error(
        TAG, "no ShawarmaAppliance in _shawarmaAppliance: nothing to switch");
  // Runs even when no grill was found, so the lesson ends with the use and not with the grill's
  // new state.
  if (_lesson.lessonIsPlay())
    _lesson.End(_arrowCanvas.Get());
}

void SwitcherEnableSawarmaAppliance::ShowLesson() {
  _lesson.Show(_arrowCanvas.Get(), outline.Get());
}

#pragma once
// The kiosk's light switch on the wall: each use turns the kiosk lights off
// if they are on, else on.
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"

class KioskLightsControll;

class LightSwitch : public InterectableItem {
  LO_COMPONENT(LightSwitch)
public:
  void Fields(engine::FieldVisitor &v) override;
  void OnInteract() override;

  // Set in scene data; exposed for code-built scenes and tests.
  void SetLights(KioskLightsControll *lights) { _kioskLightsControll = lights; }

private:
  engine::Ref<KioskLightsControll> _kioskLightsControll;
};

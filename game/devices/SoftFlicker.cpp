/*
 * Counts overlapping bursts: the first Begin saves each light's intensity and dims it, and the
 * last End puts it back.
 */
#include "game/devices/SoftFlicker.h"

#include "engine/render/Light.h"
#include "game/shell/ComfortSettings.h"

bool SoftFlicker::Begin(std::vector<engine::Ref<engine::Light>>& lights, LightGlowMeshes& glow) {
  if (!ComfortSettings::Get().reduceFlashing()) return false;
  if (_holds++ > 0) return true;
  _intensity.clear();
  for (auto& ref : lights) {
    engine::Light* l = ref.Get();
    // An empty ref still takes a slot, keeping _intensity lined up with lights by index.
    _intensity.push_back(l ? l->intensity : 0.0f);
    if (!l) continue;
    l->SetEnabled(true);
    l->intensity *= DIM_SHARE;
  }
  glow.Apply(true);
  return true;
}

void SoftFlicker::End(std::vector<engine::Ref<engine::Light>>& lights) {
  if (_holds == 0 || --_holds > 0) return;
  for (size_t i = 0; i < lights.size() && i < _intensity.size(); ++i)
    if (engine::Light* l = lights[i].Get()) l->intensity = _intensity[i];
}

void SoftFlicker::Release(std::vector<engine::Ref<engine::Light>>& lights) {
  if (_holds == 0) return;
  // With one hold left, End restores at once, however many bursts were open.
  _holds = 1;
  End(lights);
}

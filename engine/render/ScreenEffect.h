#pragma once
// A post pass on the camera of the same object: the picture is drawn into an
// offscreen buffer and shown through an old-monitor look (scan lines,
// vignette, grain, slight barrel) set by the current preset. Swap presets at
// run time with SetPreset; the next drawn frame uses the new one.
#include "engine/render/ScreenEffectPreset.h"
#include "engine/scene/Component.h"

namespace engine {

class ScreenEffect : public Component {
  LO_COMPONENT(ScreenEffect)
 public:
  void Fields(FieldVisitor& v) override;

  const ScreenEffectPreset& preset() const { return _preset; }
  void SetPreset(const ScreenEffectPreset& p) { _preset = p; }
  bool HasPreset(const std::string& name) const { return _preset.name == name; }

  // Every screen effect's grain stands still instead of changing each frame
  // (the player's reduced flashing).
  static void SetSteadyGrain(bool steady) { _steadyGrain = steady; }
  static bool steadyGrain() { return _steadyGrain; }

 private:
  static inline bool _steadyGrain = false;
  ScreenEffectPreset _preset;
};

}  // namespace engine

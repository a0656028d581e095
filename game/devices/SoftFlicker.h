#pragma once
// Reduced flashing for a group of lights: while a flicker burst runs and the
// player has asked for less flashing, the fittings hold one steady dim level
// instead of blinking; the burst's switching still happens (the grill still
// goes off with a failing kiosk light) but is not shown until the burst ends,
// when the lights show their real state again. One change down, one back:
// far below three flashes a second.
#include <vector>

#include "engine/scene/Ref.h"
#include "game/devices/LightGlowMeshes.h"

namespace engine {
class Light;
}

class SoftFlicker {
 public:
  // The share of its own strength a dimmed light keeps.
  static constexpr float DIM_SHARE = 0.4f;

  // A burst begins. With reduced flashing on, the lights go to the steady dim
  // (the first of overlapping bursts does) and true comes back: pair it with End.
  bool Begin(std::vector<engine::Ref<engine::Light>>& lights, LightGlowMeshes& glow);
  // A burst that Begin held ends; after the last one the lights get their own
  // strength back and the caller shows their real state.
  void End(std::vector<engine::Ref<engine::Light>>& lights);
  // Drops every hold at once (the owner was switched off mid-burst).
  void Release(std::vector<engine::Ref<engine::Light>>& lights);
  // While true the fittings must not be switched visibly.
  bool holding() const { return _holds > 0; }

 private:
  int _holds = 0;
  std::vector<float> _intensity;
};

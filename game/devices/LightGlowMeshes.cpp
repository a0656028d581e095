/*
 * Switches each mesh between its remembered lit material and a darkened copy without glow. The
 * first Apply remembers the looks, so the meshes must still carry their lit materials then.
 */
#include "game/devices/LightGlowMeshes.h"

#include "engine/render/MeshRenderer.h"

void LightGlowMeshes::CaptureIfNeeded() {
  if (_captured && _onLook.size() == _meshes.size())
    return;
  _onLook.clear();
  for (auto &m : _meshes)
    _onLook.push_back(m ? m->material : engine::Material{});
  _captured = true;
}

void LightGlowMeshes::Apply(bool on) {
  CaptureIfNeeded();
  for (size_t i = 0; i < _meshes.size(); ++i) {
    engine::MeshRenderer *r = _meshes[i].Get();
    if (!r)
      continue;
    // Working from the stored look keeps repeated off calls from darkening further: a channel of 1
    // gives 0.35 each time.
    engine::Material m = _onLook[i];
    if (!on) {
      m.emission = {0, 0, 0, 1};
      m.unlit = false;
      m.color = {m.color.r * OFF_COLOR_SCALE, m.color.g * OFF_COLOR_SCALE,
                 m.color.b * OFF_COLOR_SCALE, m.color.a};
    }
    r->material = m;
  }
}

#pragma once
// The glowing parts of a light fitting (the tube, the bulb): their meshes keep
// their own emissive look while the lights are on and turn into dark glass
// while they are off, so a switched-off lamp does not keep shining.
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Ref.h"

namespace engine {
class MeshRenderer;
}

class LightGlowMeshes {
public:
  // How much of its colour an unlit bulb keeps when off (lit by the scene from
  // then on).
  static constexpr float OFF_COLOR_SCALE = 0.35f;

  std::vector<engine::Ref<engine::MeshRenderer>> &meshes() { return _meshes; }
  void Apply(bool on);

private:
  void CaptureIfNeeded();
  std::vector<engine::Ref<engine::MeshRenderer>> _meshes;
  std::vector<engine::Material> _onLook;
  bool _captured = false;
};

#pragma once
// Which lights shade each draw, kept from frame to frame. A light reaches a
// draw when the draw's world box is within its range, inside its cone (spot
// lights) and on a layer it lights; a switched-off lamp (intensity 0) still
// counts, so a flicker does not shuffle the picks. When more than
// MAX_PER_DRAW reach, the strongest at the box win.
//
// Once a frame, Update() reads the lights as they are now. A draw's picks are
// made again only when its box or layer changed, a light moved, changed
// range, cone or layers, or was switched on or off; a change of brightness
// alone re-picks only draws that had more lights than they could take.
// Nothing here allocates once the light list has reached its size.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Light.h"

namespace engine {

class LightPickTable {
 public:
  static constexpr int MAX_PER_DRAW = 8;

  // One draw's picks; the caller keeps it with the thing it draws.
  struct Entry {
    std::array<int16_t, MAX_PER_DRAW> lights{};  // indices into light(i)
    int count = 0;
    bool capped = false;  // more lights reached than the draw could take
    Bounds bounds;
    int layer = 0;
    uint64_t geometryEpoch = 0;  // 0: never picked
    uint64_t strengthEpoch = 0;
  };

  // What the shader needs of one light, packed once a frame.
  // Every kind takes the same steps there: a directional light is a point far
  // back along its rays that never fades; a light without a cone has one with
  // scale 0 and bias 1.
  struct Packed {
    float pos[4];    // xyz position, w 1 / range^2 (0: never fades)
    float color[4];
    float dir[4];    // xyz direction, w cone scale: 1 / (cos inner - cos outer)
    float coneBias;  // -cos outer x scale
  };

  void Update(const std::vector<Light*>& lights);
  // The entry's picks for a draw with these world bounds on this layer.
  const Entry& Pick(Entry& e, const Bounds& worldBounds, int layer);

  int lightCount() const { return static_cast<int>(_lights.size()); }
  Light* light(int i) const { return _lights[static_cast<size_t>(i)].light; }
  const Packed& packed(int i) const { return _lights[static_cast<size_t>(i)].packed; }
  // How many entries were picked afresh since the counter was last reset.
  int picksMade() const { return _picksMade; }
  void ResetPicksMade() { _picksMade = 0; }

  // Whether a light can reach a box at all (range, cone), ignoring its brightness.
  static bool Reaches(const Light& light, Vec3 position, Vec3 forward, const Bounds& box);

 private:
  struct State {
    Light* light = nullptr;
    Vec3 position, forward;
    float range = 0, spotAngle = 0, intensity = 0;
    Color color;
    LightType type = LightType::Point;
    int cullingMask = 0;
    Packed packed{};
  };
  std::vector<State> _lights;
  std::vector<std::pair<float, int16_t>> _scratch;
  uint64_t _geometryEpoch = 1, _strengthEpoch = 1;
  int _picksMade = 0;
};

}  // namespace engine

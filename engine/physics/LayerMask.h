#pragma once
// Physics layers: 32 numbered layers, each with an optional name. A layer mask
// has bit n set for layer n. Objects on the ignore-raycast layer are left out of
// rays cast with the default mask.
#include <initializer_list>
#include <string>

namespace engine {

class LayerMask {
 public:
  static constexpr int LAYER_COUNT = 32;
  static constexpr int DEFAULT_LAYER = 0;
  static constexpr int IGNORE_RAYCAST_LAYER = 2;
  static constexpr int ALL_LAYERS = ~0;
  static constexpr int DEFAULT_RAYCAST_LAYERS = ~(1 << IGNORE_RAYCAST_LAYER);

  // -1 if no layer has that name.
  static int NameToLayer(const std::string& name);
  // Empty for a layer without a name or out of range.
  static std::string LayerToName(int layer);
  // Names a layer (scene settings do this); an empty name clears it.
  static void SetLayerName(int layer, const std::string& name);
  // Mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string> names);
  static constexpr int Bit(int layer) { return layer >= 0 && layer < LAYER_COUNT ? int(1u << layer) : 0; }
  static constexpr bool Contains(int mask, int layer) { return (mask & Bit(layer)) != 0; }
};

}  // namespace engine

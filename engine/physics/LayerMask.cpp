/*
 * Keeps one table of layer names for the whole program and searches it to turn names into layer
 * numbers and bit masks.
 */
#include "engine/physics/LayerMask.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, LayerMask::LAYER_COUNT>& Names() {
  static std::array<std::string, LayerMask::LAYER_COUNT> names = [] {
    std::array<std::string, LayerMask::LAYER_COUNT> n;
    n[LayerMask::DEFAULT_LAYER] = "Default";
    n[LayerMask::IGNORE_RAYCAST_LAYER] = "IgnoreRaycast";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  // Without this, an empty name would match the first unnamed layer, 1 at the start.
  if (name.empty()) return -1;
  auto& n = Names();
  for (int i = 0; i < LAYER_COUNT; ++i)
    if (n[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= LAYER_COUNT) return {};
  return Names()[layer];
}

void LayerMask::SetLayerName(int layer, const std::string& name) {
  if (layer < 0 || layer >= LAYER_COUNT) return;
  Names()[layer] = name;
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
  int mask = 0;
  // An unknown name gives -1, whose Bit is 0; "Default" and "IgnoreRaycast" give 1 | 4 = 5.
  for (auto& name : names) mask |= Bit(NameToLayer(name));
  return mask;
}

}  // namespace engine

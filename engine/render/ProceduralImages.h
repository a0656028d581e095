#pragma once
// Small images made in code (RGBA8, rows bottom to top), so lines and
// particles need no image files.
#include <cstdint>
#include <vector>

#include "engine/render/LineRenderer.h"

namespace engine {

class ProceduralImages {
 public:
  // One repeat of a line pattern: u along the line, v across it. White with
  // the shape in alpha, so the line's colour tints it.
  static std::vector<uint8_t> LinePatternImage(LinePattern pattern, int width, int height);
  // A soft round blob for particles: alpha falls from the centre to 0 at the rim.
  static std::vector<uint8_t> SoftDisc(int size);
  // Grey grain that tiles seamlessly (asphalt, plaster, worn paint): values
  // around 200 with soft blotches and fine speckle, so it darkens a colour a little.
  static std::vector<uint8_t> Grain(int size, uint32_t seed);
};

}  // namespace engine

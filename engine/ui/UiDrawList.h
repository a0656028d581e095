#pragma once
// What the interface hands the renderer each frame: triangles in screen pixels
// (bottom-left origin), already clipped, coloured and textured. Keeping the
// layout, fonts and fills on the CPU side lets every backend draw it the same.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct UiVertex {
  Vec2 position;  // pixels, bottom-left origin
  Vec2 uv;
  Color color;
};

// Texture ids: 0 = plain white, 1 = the font atlas (single channel, alpha in .r),
// 2.. = sprites (RGBA), and render targets by name where an image shows a camera.
struct UiBatch {
  int texture = 0;
  std::vector<UiVertex> vertices;  // triangle list
};

struct UiDrawList {
  std::vector<UiBatch> batches;  // in draw order (back to front)
  void Clear() { batches.clear(); }
};

// CPU images the renderer uploads (and re-uploads when version changes).
struct UiImage {
  int width = 0, height = 0;
  int channels = 4;  // 1 for the font atlas
  std::vector<uint8_t> pixels;
  uint32_t version = 0;
};

}  // namespace engine

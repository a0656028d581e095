/*
 * Computes each image pixel by pixel as RGBA bytes, sampling at pixel centres. The line patterns
 * and the disc stay white and put their shape in alpha, while the grain stays opaque and writes
 * grey. The grain mixes three layers of wrapping noise with a per-pixel hash, so the same size and
 * seed give the same image.
 */
#include "engine/render/ProceduralImages.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<uint8_t> ProceduralImages::LinePatternImage(LinePattern pattern, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      float across = std::fabs(v - 0.5f) * 2;  // 0 on the centre line, 1 at the edges
      float a = 1;
      switch (pattern) {
        case LinePattern::Solid:
          // Opaque until across reaches 0.8, then down to 0 at the edge: 0.9 gives one half.
          a = 1 - std::max(0.0f, across - 0.8f) * 5;  // soft edges
          break;
        case LinePattern::Dashes:
          // The first 60 percent of each repeat is drawn and the rest is the gap.
          a = (u < 0.6f ? 1.0f : 0.0f) * (1 - std::max(0.0f, across - 0.7f) / 0.3f);
          break;
        case LinePattern::Arrows: {
          // A chevron pointing toward growing u: its tip at u = 0.75.
          float d = std::fabs((0.75f - across * 0.45f) - u);
          // Opaque within 0.09 of the chevron's line and gone by 0.12, which leaves a soft edge.
          a = std::clamp(1 - (d - 0.09f) / 0.03f, 0.0f, 1.0f);
          break;
        }
      }
      px[static_cast<size_t>((y * w + x) * 4 + 3)] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
    }
  return px;
}

std::vector<uint8_t> ProceduralImages::SoftDisc(int size) {
  std::vector<uint8_t> px(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(1 - r, 0.0f, 1.0f);
      // Smoothstep flattens the slope at the centre and the rim, so neither shows a crease.
      a = a * a * (3 - 2 * a);
      px[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<uint8_t>(a * 255 + 0.5f);
    }
  return px;
}

namespace {
uint32_t HashCell(int x, int y, uint32_t seed) {
  // Unsigned arithmetic, so overflow wraps and the hash stays well defined.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Value noise on a lattice of `cells` per side, wrapping so the image tiles.
float LatticeNoise(float u, float v, int cells, uint32_t seed) {
  float x = u * cells, y = v * cells;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto at = [&](int cx, int cy) {
    // The double modulo maps cell -1 to the last one and cell `cells` to 0, so opposite edges
    // share lattice values and the image tiles.
    return (HashCell(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, seed) & 0xFFFF) / 65535.0f;
  };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}
}  // namespace

std::vector<uint8_t> ProceduralImages::Grain(int size, uint32_t seed) {
  std::vector<uint8_t> px(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // The weights add up to 1, which keeps n within 0 to 1.
      float n = 0.5f * LatticeNoise(u, v, 4, seed) + 0.3f * LatticeNoise(u, v, 16, seed + 1) +
                0.2f * LatticeNoise(u, v, 64, seed + 2);
      float speck = (HashCell(x, y, seed + 3) & 0xFF) / 255.0f;
      // Without a speck g runs from 0.62 to 1. Hash bytes 248 to 255, about 3 percent of pixels,
      // lose 0.2 more.
      float g = 0.62f + 0.38f * n - (speck > 0.97f ? 0.2f : 0.0f);
      auto b = static_cast<uint8_t>(std::clamp(g, 0.0f, 1.0f) * 255 + 0.5f);
      size_t i = static_cast<size_t>((y * size + x) * 4);
      px[i] = px[i + 1] = px[i + 2] = b;
    }
  return px;
}

}  // namespace engine

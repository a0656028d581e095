#pragma once
// Float images for the art generator: an RGBA canvas, a one-channel mask, and
// the PNG writer. Rows run top to bottom, as in the files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace spritegen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// One float per pixel: coverage, height, dirt, light.
class Mask {
 public:
  Mask(int w, int h, float fill = 0) : _w(w), _h(h), _v(static_cast<size_t>(w) * h, fill) {}
  int Width() const { return _w; }
  int Height() const { return _h; }
  float& At(int x, int y) { return _v[static_cast<size_t>(y) * _w + x]; }
  float At(int x, int y) const { return _v[static_cast<size_t>(y) * _w + x]; }
  // Raises a pixel to at least v; pixels outside the mask are ignored.
  void Max(int x, int y, float v) {
    if (x >= 0 && y >= 0 && x < _w && y < _h) At(x, y) = std::max(At(x, y), v);
  }
  // Three box passes, close to a Gaussian of the given radius. Tiling masks
  // wrap, others clamp at the border.
  void Blur(float radius, bool wrap);

 private:
  int _w, _h;
  std::vector<float> _v;
};

class Canvas {
 public:
  Canvas(int w, int h, Rgba fill = {1, 1, 1, 0}) : _w(w), _h(h), _px(static_cast<size_t>(w) * h, fill) {}
  int Width() const { return _w; }
  int Height() const { return _h; }
  Rgba& At(int x, int y) { return _px[static_cast<size_t>(y) * _w + x]; }
  const Rgba& At(int x, int y) const { return _px[static_cast<size_t>(y) * _w + x]; }
  // 8-bit pixels with 1 (grey), 3 (RGB) or 4 (RGBA) channels. A faint ordered
  // dither breaks up banding in smooth gradients but never moves 0 or 255.
  std::vector<uint8_t> Bytes(int channels) const;

 private:
  int _w, _h;
  std::vector<Rgba> _px;
};

// Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::string& path, const Canvas& c, int channels);

}  // namespace spritegen

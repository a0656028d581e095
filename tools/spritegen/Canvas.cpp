/*
 * Turns float canvases into dithered 8-bit PNG files and blurs one-channel masks in place.
 * WritePng checks the channel count, lets Canvas::Bytes quantise the pixels and passes them to
 * stb_image_write, whose compression goes through zlib. Mask::Blur repeats one running-sum pass
 * over rows and then columns.
 */
#include "tools/spritegen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <zlib.h>

#include <cstdlib>

namespace {
// zlib at its best level in place of the writer's own deflate: the same pixels
// in files about a third smaller (the surface textures are most of the
// generated art's size).
unsigned char* ZlibCompress(unsigned char* data, int size, int* outSize, int /*quality*/) {
  // compressBound gives the worst-case size, so compress2 has room; it then overwrites bound with
  // the real length.
  uLongf bound = compressBound(static_cast<uLong>(size));
  auto* out = static_cast<unsigned char*>(std::malloc(bound));
  if (!out) return nullptr;
  if (compress2(out, &bound, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outSize = static_cast<int>(bound);
  return out;
}
}  // namespace

// Must be defined before the include below, which compiles the writer's implementation.
#define STBIW_ZLIB_COMPRESS ZlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace spritegen {

namespace {

// One running-sum box pass over n samples spaced by `stride`.
void BoxPass(float* v, int n, int stride, int r, bool wrap, std::vector<float>& tmp) {
  tmp.resize(n);
  auto get = [&](int i) {
    if (wrap) return v[static_cast<size_t>(((i % n) + n) % n) * stride];
    return v[static_cast<size_t>(std::clamp(i, 0, n - 1)) * stride];
  };
  float sum = 0;
  for (int i = -r; i <= r; ++i) sum += get(i);
  const float inv = 1.0f / (2 * r + 1);
  for (int i = 0; i < n; ++i) {
    tmp[i] = sum * inv;
    // Slides the window one sample: with r = 1, moving from 0 to 1 adds sample 2 and drops sample
    // -1. Results wait in tmp because v is still being read.
    sum += get(i + r + 1) - get(i - r);
  }
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i) * stride] = tmp[i];
}

}  // namespace

void Mask::Blur(float radius, bool wrap) {
  // Radius 5 gives r = 3, a window of 7 samples; even radius 0 gives r = 1.
  int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
  std::vector<float> tmp;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < _h; ++y) BoxPass(&_v[static_cast<size_t>(y) * _w], _w, 1, r, wrap, tmp);
    for (int x = 0; x < _w; ++x) BoxPass(&_v[x], _h, _w, r, wrap, tmp);
  }
}

std::vector<uint8_t> Canvas::Bytes(int channels) const {
  // 4x4 Bayer matrix, scaled to stay inside half a step.
  static const float BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<uint8_t> out(static_cast<size_t>(_w) * _h * channels);
  auto q = [](float v, float d) {
    float s = std::clamp(v, 0.0f, 1.0f) * 255.0f + d;
    return static_cast<uint8_t>(std::clamp(std::lround(s), 0L, 255L));
  };
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x) {
      const Rgba& p = At(x, y);
      // Offsets run from -0.42 to +0.42 of a step, so exact 0 and 255 round back to themselves.
      float d = (BAYER[y & 3][x & 3] + 0.5f) / 16.0f * 0.9f - 0.45f;
      uint8_t* o = &out[(static_cast<size_t>(y) * _w + x) * channels];
      if (channels == 1) {
        o[0] = q(0.299f * p.r + 0.587f * p.g + 0.114f * p.b, d);
        continue;
      }
      o[0] = q(p.r, d);
      o[1] = q(p.g, d);
      o[2] = q(p.b, d);
      if (channels == 4) o[3] = q(p.a, d);
    }
  return out;
}

void WritePng(const std::string& path, const Canvas& c, int channels) {
  // Checked before Bytes runs: with 2 channels it would write a third value past the buffer's end.
  if (channels != 1 && channels != 3 && channels != 4)
    throw std::runtime_error(path + ": unsupported channel count " + std::to_string(channels));
  std::vector<uint8_t> bytes = c.Bytes(channels);
  if (!stbi_write_png(path.c_str(), c.Width(), c.Height(), channels, bytes.data(), c.Width() * channels))
    throw std::runtime_error(path + ": cannot write the image");
}

}  // namespace spritegen

/*
 * Provides repeatable hashes and tileable noise. SeedOf turns a name into a seed, and the noise
 * functions hash wrapped cell coordinates with it. FbmXY layers Gradient at doubling frequencies.
 * The shared gradient table is filled once at startup and only read afterwards.
 */
#include "tools/spritegen/Noise.h"

#include <cmath>

namespace spritegen {

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

uint32_t Hash(int x, int y, uint32_t seed) {
  return Hash(static_cast<uint32_t>(x) * 0x8da6b343u ^ Hash(static_cast<uint32_t>(y) * 0xd8163841u ^ seed));
}

uint32_t SeedOf(const char* name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char* c = name; *c; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 16777619u;
  return Hash(h);
}

namespace {

// C++ remainders keep the sign, so -1 with n = 8 gives -1, then 7.
int Wrap(int i, int n) { return ((i % n) + n) % n; }
// Slope and curvature are zero at 0 and 1, which hides the cell borders.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

struct Gradients {
  float x[256], y[256];
  Gradients() {
    for (int i = 0; i < 256; ++i) {
      float a = (i + 0.5f) * 6.2831853f / 256.0f;
      x[i] = std::cos(a);
      y[i] = std::sin(a);
    }
  }
};
const Gradients GRAD;

}  // namespace

float Gradient(float u, float v, int freqU, int freqV, uint32_t seed) {
  float x = u * freqU, y = v * freqV;
  float fx = std::floor(x), fy = std::floor(y);
  int xi = static_cast<int>(fx), yi = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  auto corner = [&](int cx, int cy, float dx, float dy) {
    // Only the hashed cell is wrapped; the offsets dx and dy are not, so opposite edges meet
    // without a seam.
    uint32_t h = Hash(Wrap(xi + cx, freqU), Wrap(yi + cy, freqV), seed) & 255u;
    return GRAD.x[h] * dx + GRAD.y[h] * dy;
  };
  float a = corner(0, 0, tx, ty), b = corner(1, 0, tx - 1, ty);
  float c = corner(0, 1, tx, ty - 1), d = corner(1, 1, tx - 1, ty - 1);
  float su = Fade(tx), sv = Fade(ty);
  float top = a + (b - a) * su, bottom = c + (d - c) * su;
  // Unit gradients peak near 0.707 in the middle of a cell; the factor stretches that to about 1.
  return (top + (bottom - top) * sv) * 1.41421356f;
}

float FbmXY(float u, float v, int freqU, int freqV, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Gradient(u, v, freqU << i, freqV << i, seed + 977u * i) * amp;
    norm += amp;
    amp *= gain;
  }
  // Dividing by the summed amplitudes keeps the range whatever the octave count; four octaves at
  // gain 0.5 sum to 1.875. At least one octave is needed.
  return sum / norm;
}

float Fbm(float u, float v, int freq, int octaves, uint32_t seed, float gain) {
  return FbmXY(u, v, freq, freq, octaves, seed, gain);
}

Cell Cellular(float u, float v, int freq, uint32_t seed) {
  float x = u * freq, y = v * freq;
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  Cell c{1e9f, 1e9f, 0};
  // The nearest point may lie in a neighbouring cell, so the 3 by 3 block is searched.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int cx = xi + dx, cy = yi + dy;
      uint32_t h = Hash(Wrap(cx, freq), Wrap(cy, freq), seed);
      float px = cx + 0.1f + 0.8f * Hash01(h), py = cy + 0.1f + 0.8f * Hash01(Hash(h));
      float d = std::hypot(px - x, py - y);
      if (d < c.f1) {
        // The old nearest becomes the second nearest before it is replaced.
        c.f2 = c.f1;
        c.f1 = d;
        c.id = h;
      } else if (d < c.f2) {
        c.f2 = d;
      }
    }
  return c;
}

}  // namespace spritegen

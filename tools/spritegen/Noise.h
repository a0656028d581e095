#pragma once
// Seeded, tileable noise for the textures. Coordinates are in [0, 1) across
// the texture; every frequency is a whole number of cells, so each function
// wraps seamlessly at the texture's edges.
#include <cstdint>

namespace spritegen {

uint32_t Hash(uint32_t x);
uint32_t Hash(int x, int y, uint32_t seed);
inline float Hash01(uint32_t h) { return (h >> 8) * (1.0f / 16777216.0f); }
uint32_t SeedOf(const char* name);

// Gradient noise in about [-1, 1] with `freq` cells across.
float Gradient(float u, float v, int freqU, int freqV, uint32_t seed);
// Sum of octaves, each twice the frequency and `gain` times the amplitude.
float Fbm(float u, float v, int freq, int octaves, uint32_t seed, float gain = 0.5f);
// Like Fbm with separate horizontal and vertical frequencies (streaks, grain).
float FbmXY(float u, float v, int freqU, int freqV, int octaves, uint32_t seed, float gain = 0.5f);

struct Cell {
  float f1, f2;  // distances to the nearest and second-nearest points, in cells
  uint32_t id;   // hash of the nearest cell: a stable random value per cell
};
// Cellular noise with one jittered point per cell, `freq` cells across.
Cell Cellular(float u, float v, int freq, uint32_t seed);

// A small deterministic sequence for placing things (cracks, rivets, stains).
class Rng {
 public:
  explicit Rng(uint32_t seed) : _s(seed * 2654435761u + 1) {}
  uint32_t Next() { return _s = Hash(_s + 0x9e3779b9u); }
  float Uniform() { return Hash01(Next()); }
  float Range(float a, float b) { return a + (b - a) * Uniform(); }

 private:
  uint32_t _s;
};

}  // namespace spritegen

#include "engine/core/Random.h"

namespace engine {
namespace {
uint64_t g_seed = 12345;
std::mt19937_64 g_rng(g_seed);
}  // namespace

void Random::Seed(uint64_t seed) {
  g_seed = seed;
  g_rng.seed(seed);
}
uint64_t Random::CurrentSeed() { return g_seed; }
std::mt19937_64& Random::Engine() { return g_rng; }

float Random::Value() { return Range(0.0f, 1.0f); }

float Random::Range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  // 24 bits of mantissa, inclusive at both ends.
  uint64_t bits = g_rng() >> 40;
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return lo + (hi - lo) * t;
}

int Random::Range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
  return lo + static_cast<int>(g_rng() % span);
}

}  // namespace engine

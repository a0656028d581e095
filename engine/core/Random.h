#pragma once
// The one random source of a run. Every draw in the game goes through it so that
// a seed (--seed, or a test's fixed seed) repeats a run exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  static void Seed(uint64_t seed);
  static uint64_t CurrentSeed();
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  static float Value();  // [0, 1]
  static std::mt19937_64& Engine();
};

}  // namespace engine

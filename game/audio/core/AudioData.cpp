#include "game/audio/core/AudioData.h"

#include <mutex>
#include <random>

void AudioData::GenerateID() {
  if (_id.empty()) _id = NewGuid();
}

std::string AudioData::NewGuid() {
  // Identities must differ between runs and must not take draws from the
  // game's seeded random source, so they have a generator of their own.
  static std::mutex m;
  static std::mt19937_64 gen{std::random_device{}()};
  std::lock_guard lock(m);
  uint64_t hi = gen(), lo = gen();
  hi = (hi & ~0xF000ull) | 0x4000ull;                          // version 4
  lo = (lo & ~0xC000000000000000ull) | 0x8000000000000000ull;  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string s;
  auto put = [&](uint64_t v, int nibbles) {
    for (int i = nibbles - 1; i >= 0; --i) s += hex[(v >> (4 * i)) & 0xF];
  };
  put(hi >> 32, 8);
  s += '-';
  put(hi >> 16, 4);
  s += '-';
  put(hi, 4);
  s += '-';
  put(lo >> 48, 4);
  s += '-';
  put(lo, 12);
  return s;
}

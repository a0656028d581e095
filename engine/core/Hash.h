#pragma once
// FNV-1a over raw bytes: a cheap signature of plain data, to tell whether
// something kept (a shadow map, a merged mesh) still matches what made it.
#include <cstddef>
#include <cstdint>

namespace engine {

struct ByteHash {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
};

}  // namespace engine

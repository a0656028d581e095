#pragma once
// Fixed 1/60 s frames for fixtures that own an engine: run n frames, run for
// some seconds, or run until a condition holds.
#include "engine/scene/Engine.h"

namespace testsupport {

constexpr float STEP = 1.0f / 60;

inline void Frames(engine::Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Frame(STEP);
}
inline void Seconds(engine::Engine& e, float s) { Frames(e, static_cast<int>(s * 60 + 0.5f)); }
// Frames until the condition holds; the seconds it took, or -1 after `limit`.
template <class F>
float SecondsUntil(engine::Engine& e, F&& condition, float limit) {
  for (int i = 0; i <= static_cast<int>(limit * 60); ++i) {
    if (condition()) return i * STEP;
    e.Frame(STEP);
  }
  return -1;
}

}  // namespace testsupport

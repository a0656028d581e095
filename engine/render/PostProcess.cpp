/*
 * Holds the film look's settings and works out two values from them: the size to draw the 3D
 * picture at, and the current colour split. A shock is stored only as strength, length and start
 * time; AberrationAt derives the fade from the clock on request, so nothing needs updating each
 * frame.
 */
#include "engine/render/PostProcess.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

namespace engine {

LO_REGISTER_COMPONENT(PostProcess);

namespace {
bool g_allowed = true;

// Without an engine the clock stands at 0, far past the default shock time of -1e9, so no shock
// shows.
double Now() { return Engine::Exists() ? Engine::Get().time().unscaledTime : 0.0; }
}  // namespace

void PostProcess::Fields(FieldVisitor& v) {
  v("exposure", exposure);
  v("grain", grain);
  v("vignette", vignette);
  v("aberration", aberration);
  v("renderScale", renderScale);
  v("maxScenePixels", maxScenePixels);
  if (v.reading()) {
    if (maxScenePixels < 0) v.context().Fail("maxScenePixels must be 0 (no cap) or above");
    if (!(renderScale >= 0.25f && renderScale <= 1.0f))
      v.context().Fail("renderScale must be between 0.25 and 1 (got " + std::to_string(renderScale) + ")");
    if (!(exposure > 0)) v.context().Fail("exposure must be above 0");
  }
}

PostProcess::Size PostProcess::SceneSize(int screenWidth, int screenHeight) const {
  float scale = std::clamp(renderScale, 0.25f, 1.0f);
  double pixels = static_cast<double>(screenWidth) * screenHeight;
  // For 1280 x 720 with a cap of 600000 the scale becomes about 0.807, giving 1033 x 581; rounding
  // can land slightly over the cap.
  if (maxScenePixels > 0 && pixels * scale * scale > maxScenePixels)
    scale = std::max(0.25f, static_cast<float>(std::sqrt(maxScenePixels / pixels)));
  auto side = [scale](int s) { return std::max(1, static_cast<int>(static_cast<float>(s) * scale + 0.5f)); };
  return {side(screenWidth), side(screenHeight)};
}

void PostProcess::Shock(float strength, float seconds) {
  double now = Now();
  strength = std::clamp(strength, 0.0f, 1.0f);
  // Compared with the split showing now, constant part included, so a weaker shock never cuts a
  // stronger one short.
  if (strength < AberrationAt(now)) return;
  _shock = strength;
  _shockSeconds = std::max(seconds, 0.01f);
  _shockAt = now;
}

float PostProcess::AberrationAt(double unscaledTime) const {
  float age = static_cast<float>(unscaledTime - _shockAt);
  // Halfway through, left is 0.5 and the shock is down to a quarter of its strength.
  float left = age < 0 ? 0 : std::max(0.0f, 1.0f - age / _shockSeconds);
  // Fades fast at first, then lingers a little: a jolt, not a slide.
  float shock = _shock * left * left;
  return std::clamp(std::max(aberration, shock), 0.0f, 1.0f);
}

float PostProcess::AberrationNow() const { return AberrationAt(Now()); }

void PostProcess::SetAllowed(bool allowed) { g_allowed = allowed; }
bool PostProcess::allowed() { return g_allowed; }

}  // namespace engine

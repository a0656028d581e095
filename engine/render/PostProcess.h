#pragma once
// The film look of a screen camera on the same object: the 3D picture is drawn
// into an offscreen target (at `renderScale` of the screen, and at most
// `maxScenePixels` pixels, so a 720p window and a 2400x1080 phone both fill
// about the same number of lit pixels), then one full-screen pass tone-maps it
// and adds
// grain, vignette and, when something frightening happens, a colour split at
// the edges. The interface is drawn afterwards at full resolution. A camera
// with a ScreenEffect (the security monitors) keeps that look instead.
//   { "type": "PostProcess", "exposure": 1.1, "grain": 0.05, "renderScale": 1, "maxScenePixels": 600000 }
#include "engine/scene/Component.h"

namespace engine {

class FieldVisitor;

class PostProcess : public Component {
  LO_COMPONENT(PostProcess)
 public:
  void Fields(FieldVisitor& v) override;

  float exposure = 1;       // gain before the tone curve
  float grain = 0.035f;     // animated film grain, 0..1
  float vignette = 0.4f;    // darkening toward the corners, 0..1
  float aberration = 0;     // colour split that is always there, 0..1
  float renderScale = 1;    // of the screen's pixels, 0.25..1
  int maxScenePixels = 0;   // cap on the 3D picture's width x height; 0: none

  struct Size {
    int width, height;
  };
  // The 3D picture's size for a screen: `renderScale` of each side, smaller
  // still (same aspect) when that is over the pixel cap, never below a quarter.
  Size SceneSize(int screenWidth, int screenHeight) const;

  // A fright: the colour split jumps to `strength` (0..1) and fades out over
  // `seconds` of real time. A stronger shock replaces a weaker one still fading.
  void Shock(float strength, float seconds);
  // The colour split now, on the clock the shocks use (unscaled seconds).
  float AberrationAt(double unscaledTime) const;
  float AberrationNow() const;

  // Off for every camera at once (a weak device, or a measurement without it).
  static void SetAllowed(bool allowed);
  static bool allowed();

 private:
  float _shock = 0;
  float _shockSeconds = 1;
  double _shockAt = -1e9;
};

}  // namespace engine

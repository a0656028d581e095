#pragma once
// The forward renderer (OpenGL ES 3.0). It exists only where a platform backend
// made a GL context (SdlPlatform::Attach creates it); headless runs have none
// and the render components simply hold their data.
//
// Each frame (the Render hook): cameras with a render target draw first, then
// the cameras that draw to the screen, each in depth order. A camera nobody
// sees draws nothing: a screen camera wholly painted over by a later one that
// clears the colour, a target camera whose picture no drawn camera sees on a
// material ("rt:<name>") and no interface image shows. Before them, the
// shadow-casting spot lights nearest the main camera bring their depth maps up
// to date: things that have not moved for a while are drawn into a kept map
// only when one of them or the light changes; things that move are drawn each
// frame over a copy of it. Each draw gets only the lights that reach it (see
// LightPickTable). Still meshes that look alike are drawn as merged sets
// (StaticBatches), and round primitives seen small in a coarser form. Per
// camera: clear, the opaque meshes' depth (front to back, culled by the
// camera's view and layers), then their colour (grouped by shader form and
// texture), the outline highlights, then transparent meshes, lines and particles (back to
// front), then the camera's screen effect if it has one, or else its film look
// (PostProcess: the picture drawn offscreen, perhaps smaller, then one pass to
// the screen). The interface's draw list goes on top of everything.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Subsystem.h"

namespace engine {

class Camera;

class Renderer : public Subsystem {
 public:
  static constexpr int MAX_LIGHTS = 8;  // lights per draw (the shader's arrays)
  static constexpr int MAX_SHADOWS = 2;  // spot lights casting shadows at once
  static constexpr int SHADOW_MAP_SIZE = 1024;
  // Frames a caster must keep still before it joins a light's kept shadow map
  // (long enough that a visitor pausing at the window does not redraw it).
  static constexpr int STILL_FRAMES_FOR_STATIC = 120;
  // Frames without anything moving in a light before its live shadow map is
  // let go (2 MB each; made again by the next thing that moves there).
  static constexpr int LIVE_SHADOW_IDLE_FRAMES = 300;

  Renderer();
  ~Renderer() override;
  int Order() const override { return 100; }

  // Builds shaders and meshes; needs a current GL ES 3 context. False with a
  // one-line reason. Until it succeeds, Render draws nothing.
  bool Initialize(std::string& error);
  bool initialized() const;
  // The size of the window's drawable area in pixels.
  void SetScreenSize(int width, int height);

  void Render() override;
  // Decodes and uploads one more of the images the scenes draw with (every
  // texture and interface sprite among the assets), so that the first frame
  // of a scene does not: the run loop calls it while the loading view shows.
  // False once there is nothing left to load (or no renderer is ready).
  bool PreloadStep();
  // The interface's bottom image, when it covers the whole screen over a film
  // camera's picture, is blended by the film pass itself (one full-screen pass
  // fewer); off, the interface draws it as any other (the reference in tests
  // and measurements). On by default.
  static void SetFullScreenOverlayInFilmPass(bool on);
  // While paused (the app is in the background) frames draw nothing.
  void SetPaused(bool paused) { _paused = paused; }
  bool paused() const { return _paused; }

  struct Stats {
    int cameras = 0;
    int meshesDrawn = 0;          // renderers drawn (a merged set counts each member)
    int batches = 0;              // merged sets of still meshes drawn, one call each
    int meshCalls = 0;            // draw calls of lit and unlit meshes (sets and lone meshes)
    int meshTriangles = 0;        // triangles those calls drew
    int meshesCulled = 0;
    int particles = 0;
    int lines = 0;
    int outlines = 0;
    int halos = 0;
    int shadowMaps = 0;
    int shadowCasters = 0;        // casters drawn into shadow maps this frame
    int shadowMapsRedrawn = 0;    // kept maps drawn afresh this frame
    int liveShadowMaps = 0;       // live maps held (drawn this frame or kept for the next mover)
    int lightPicks = 0;           // draws whose lights were picked afresh
    int camerasSkipped = 0;       // enabled cameras nobody would see
    int uiBatches = 0;
    int postPasses = 0;           // cameras drawn through the film look
    int maxLightsOnOneMesh = 0;
  };
  // What the last frame drew.
  const Stats& stats() const;
  // The cameras the last frame drew, in drawing order.
  const std::vector<Camera*>& drawnCameras() const;
  // GL texture of a named render target (0 until a camera has drawn into it).
  unsigned RenderTargetTexture(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  bool _paused = false;
};

}  // namespace engine

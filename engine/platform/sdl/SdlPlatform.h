#pragma once
// The desktop and phone backend: an SDL2 window with an OpenGL ES 3.0 context,
// SDL events turned into engine::Input, application focus and quit, frame
// pacing, screenshots, the save folder and the system language.
//
// Use: Open() before the engine exists (it needs no engine), Attach(engine) once
// the engine is made (it creates the Renderer there), then every frame
//   input.BeginFrame(); PumpEvents(engine); engine.Frame(dt); [Screenshot()]; Present(); WaitForNextFrame();
// and Close() after the engine is gone (the GL context outlives the renderer).
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/platform/sdl/SdlGamepads.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;

class SdlPlatform {
 public:
  struct Options {
    int width = 1280, height = 720;
    bool fullscreen = false;
    // The mouse acts as a finger (SDL makes touches of it), as on a phone.
    bool touchScheme = true;
    bool vsync = true;
  };

  SdlPlatform() = default;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;
  ~SdlPlatform();

  // False with a one-line reason if there is no display or no GL ES 3 context.
  bool Open(const Options& options, std::string& error);
  bool isOpen() const { return _window != nullptr; }
  // Between the system's "going to the background" and "back in front".
  bool inBackground() const { return _inBackground; }
  // Creates the renderer in the engine (and tells it the drawable size).
  bool Attach(Engine& engine);
  // Once per frame after Input::BeginFrame: window, focus and quit events always;
  // keys, mouse and touches only when inputToo (a replay brings its own input).
  void PumpEvents(Engine& engine, bool inputToo = true);
  void Present();
  // Writes what has been drawn this frame (before Present) as a PNG.
  bool Screenshot(const std::string& pngPath);
  // Sleeps so frames come no faster than Time::targetFrameRate (if set).
  void WaitForNextFrame();
  // The user's data folder for the game (created if missing), ending in '/'.
  std::string PrefPath();
  static std::string DefaultPrefPath();
  // The first preferred language of the system as a lower-case code ("ru",
  // "en", "tr"), or empty when the system says nothing.
  std::string PreferredLanguageCode();
  void Close();

  // F11 or Alt+Enter: fullscreen on the desktop's own resolution, or back to the window.
  void ToggleFullscreen();
  bool fullscreen() const;
  const SdlGamepads& gamepads() const { return _gamepads; }

  // Drawable size in pixels (may differ from the window size on high-density screens).
  int drawableWidth() const { return _drawW; }
  int drawableHeight() const { return _drawH; }
  // SDL scan code to the engine's key (Key::None when the game has no such key).
  static Key MapScancode(int scancode);

 private:
  void UpdateSize(Engine& engine);
  void ApplyCursor(const Input& input);
  void HandleInput(const SDL_Event& e, Input& input);
  int FingerSlot(int64_t touchId, int64_t fingerId, bool create);
  // The window's own keys (fullscreen); true when the key went to the window.
  bool HandleWindowKey(const SDL_Event& e);

  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  Options _options;
  bool _sdlStarted = false;
  bool _inBackground = false;
  int _drawW = 0, _drawH = 0, _winW = 0, _winH = 0;
  int _appliedLock = -1, _appliedVisible = -1;
  std::map<std::pair<int64_t, int64_t>, int> _fingers;
  std::chrono::steady_clock::time_point _lastFrame{};
  SdlGamepads _gamepads;
};

}  // namespace engine

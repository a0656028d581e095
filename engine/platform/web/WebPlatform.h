#pragma once
// The browser backend on emscripten's html5 API: the page's canvas with a
// WebGL2 context (GL ES 3.0 to the renderer), touch, mouse and keyboard events
// turned into engine::Input, pointer lock for the keyboard-and-mouse scheme,
// the canvas following the page's size and the device pixel ratio, and page
// visibility as application focus. The same calls as the desktop backend, so
// the run loop is one; the browser drives the frames (WaitForNextFrame does
// nothing: requestAnimationFrame paces them).
#include <string>
#include <vector>

#include "engine/platform/web/WebInput.h"

namespace engine {

class Engine;

class WebPlatform {
 public:
  struct Options {
    int width = 1280, height = 720;  // unused: the page decides the canvas size
    bool fullscreen = false;
    bool touchScheme = true;
    bool vsync = true;
  };

  WebPlatform() = default;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;
  ~WebPlatform();

  bool Open(const Options& options, std::string& error);
  bool isOpen() const { return _context != 0; }
  bool inBackground() const { return _hidden; }
  bool Attach(Engine& engine);
  void PumpEvents(Engine& engine, bool inputToo = true);
  void Present() {}
  bool Screenshot(const std::string& pngPath);
  void WaitForNextFrame() {}
  // Preferences live in IndexedDB, mounted here by the page's start-up.
  std::string PrefPath() { return DefaultPrefPath(); }
  static std::string DefaultPrefPath() { return "/data/"; }
  std::string PreferredLanguageCode();
  void Close();

  int drawableWidth() const { return _drawW; }
  int drawableHeight() const { return _drawH; }

  // Called from the browser's event callbacks (between frames).
  void Queue(const WebInputEvent& e) { _queue.push_back(e); }
  // Immediately, not at the next frame: a hidden page gets no more frames.
  void OnVisibility(bool hidden);
  void OnPointerLock(bool locked) { _pointerLocked = locked; }
  void OnResize() { _resized = true; }
  // Writes the data folder's changes through to IndexedDB (in the background).
  static void SyncStorage();

 private:
  void UpdateSize(Engine& engine);
  void ApplyCursor(const Input& input);

  int _context = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  Options _options;
  WebInput _input;
  std::vector<WebInputEvent> _queue;
  Engine* _engine = nullptr;
  bool _hidden = false, _resized = true;
  bool _pointerLocked = false;
  int _appliedLock = -1;
  int _drawW = 0, _drawH = 0;
  double _cssW = 0, _cssH = 0;
};

}  // namespace engine

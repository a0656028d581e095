/*
 * Runs the game in an SDL window: opens it with an OpenGL ES 3 context, turns SDL events into
 * engine input and application state, paces frames and swaps buffers. Open must succeed before
 * Attach, which starts the renderer on that context. PumpEvents then refreshes sizes, cursor and
 * rumble and drains the event queue; what is not a window or application event is offered to the
 * window keys, the gamepads and HandleInput, in that order. Window and drawable sizes are kept
 * side by side, because mouse positions arrive in window units while the engine works in pixels.
 * Close undoes Open and may be called repeatedly.
 */
#include "engine/platform/sdl/SdlPlatform.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererStart.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {

// The order is left 0, right 1, middle 2, whereas SDL counts the middle button before the right
// one. Other buttons, such as those on the side of a mouse, give -1.
int MouseButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

std::string SdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown SDL error";
}

}  // namespace

Key SdlPlatform::MapScancode(int sc) {
  // Scancodes stand for key positions, not printed letters, so the result does not depend on the
  // keyboard layout. The ranges work by offset and need the Key values to run in the same unbroken
  // order: SDL_SCANCODE_C gives Key::A + 2.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  // SDL puts 0 after 9, so this range stops at 9 and 0 has its own case below.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return Key::Alpha0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:  // the phone's back button
      return Key::Escape;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    case SDL_SCANCODE_MINUS:
      return Key::Minus;
    case SDL_SCANCODE_EQUALS:
      return Key::Equals;
    case SDL_SCANCODE_KP_MINUS:
      return Key::KeypadMinus;
    case SDL_SCANCODE_KP_PLUS:
      return Key::KeypadPlus;
    default:
      return Key::None;
  }
}

SdlPlatform::~SdlPlatform() { Close(); }

bool SdlPlatform::Open(const Options& opt, std::string& error) {
  // A second call with the window already open succeeds but ignores the new options.
  if (_window) return true;
  _options = opt;
  // X11 gives GL ES contexts only through EGL; harmless elsewhere.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // Touch scheme: the mouse makes touches (and still sends mouse events).
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, opt.touchScheme ? "1" : "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // The phone's back button arrives as a key (Escape) instead of closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = "SDL could not start its video: " + SdlError();
    return false;
  }
  // Set as soon as SDL_Init has succeeded, so that Close shuts SDL down even if a later step fails
  // and there is no window.
  _sdlStarted = true;
  // With no display SDL falls back to drawing into memory, which would leave the
  // player looking at nothing; only take that driver when it was asked for
  // (SDL_VIDEODRIVER=offscreen, for screenshots without an X server).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
      !(asked && std::string(asked) == driver)) {
    error = "no display to open a window on";
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // the outline highlight needs it
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A size of 0 becomes 64 and 20000 becomes 16384, so a bad setting still asks for a window that
  // has an area.
  int w = std::clamp(opt.width, 64, 16384), h = std::clamp(opt.height, 64, 16384);
  _window = SDL_CreateWindow("Last Order", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!_window) {
    error = "no window could be opened: " + SdlError();
    Close();
    return false;
  }
  _context = SDL_GL_CreateContext(_window);
  if (!_context) {
    error = "no OpenGL ES 3.0 context: " + SdlError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Starting from 0 makes a failed query count as too old in the check below.
  int major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  if (!version || major < 3) {
    error = std::string("the GL context is not OpenGL ES 3 (") + (version ? version : "no version") + ")";
    Close();
    return false;
  }
  std::string padError;
  if (!_gamepads.Open(padError)) Log::Warning("Input", padError + "; playing without game controllers");
  // If the driver refuses vsync, swaps stop waiting for the display, and only WaitForNextFrame can
  // hold the frame rate down.
  if (opt.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
  if (!opt.vsync) SDL_GL_SetSwapInterval(0);
  SDL_GL_GetDrawableSize(_window, &_drawW, &_drawH);
  SDL_GetWindowSize(_window, &_winW, &_winH);
  Log::Message("Platform", std::string("window ") + std::to_string(_drawW) + "x" + std::to_string(_drawH) + ", " +
                               version + " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  _lastFrame = std::chrono::steady_clock::now();
  return true;
}

bool SdlPlatform::Attach(Engine& engine) {
  if (!_window) return false;
  bool ok = StartRenderer(engine);
  // This comes after the renderer's start, since UpdateSize can pass the size only to a Renderer
  // it finds in the engine. Input gets its screen size even when the start failed.
  UpdateSize(engine);
  return ok;
}

void SdlPlatform::UpdateSize(Engine& engine) {
  if (!_window) return;
  SDL_GL_GetDrawableSize(_window, &_drawW, &_drawH);
  SDL_GetWindowSize(_window, &_winW, &_winH);
  engine.input().SetScreenSize({static_cast<float>(_drawW), static_cast<float>(_drawH)});
  if (Renderer* r = engine.FindSubsystem<Renderer>()) r->SetScreenSize(_drawW, _drawH);
}

bool SdlPlatform::fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and includes the plain fullscreen
  // flag, so the whole mask is compared; a test for non-zero would also accept plain fullscreen.
  return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlPlatform::ToggleFullscreen() {
  if (!_window) return;
  bool to = !fullscreen();
  if (SDL_SetWindowFullscreen(_window, to ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning("Platform", "fullscreen could not be " + std::string(to ? "entered: " : "left: ") + SdlError());
    return;
  }
  Log::Message("Platform", to ? "fullscreen" : "windowed");
}

bool SdlPlatform::HandleWindowKey(const SDL_Event& e) {
  // Key repeats are ignored, otherwise holding F11 would flip the window back and forth.
  if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
  const SDL_Scancode sc = e.key.keysym.scancode;
  const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (sc == SDL_SCANCODE_F11 || (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))) {
    ToggleFullscreen();
    return true;
  }
  return false;
}

void SdlPlatform::ApplyCursor(const Input& input) {
  // The last values given to SDL are remembered, so SDL is called only when the game changes its
  // mind.
  int lock = static_cast<int>(input.cursorLockState);
  int visible = input.cursorVisible ? 1 : 0;
  if (lock != _appliedLock) {
    // Locked: the pointer stays put and only its movement counts (mouse look).
    SDL_SetRelativeMouseMode(input.cursorLockState == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(_window, input.cursorLockState != CursorLockMode::None ? SDL_TRUE : SDL_FALSE);
    _appliedLock = lock;
    _appliedVisible = -1;  // relative mode changes what SDL shows
  }
  if (visible != _appliedVisible) {
    // A locked pointer stays hidden even if cursorVisible is set. Leaving the lock resets
    // _appliedVisible above, so the game's own choice is applied again.
    SDL_ShowCursor(visible && input.cursorLockState != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
    _appliedVisible = visible;
  }
}

int SdlPlatform::FingerSlot(int64_t touchId, int64_t fingerId, bool create) {
  // Finger ids are looked up together with their device, so equal ids on two touch devices do not
  // collide.
  auto key = std::make_pair(touchId, fingerId);
  auto it = _fingers.find(key);
  if (it != _fingers.end()) return it->second;
  // Moves and releases do not create a slot. A finger forgotten when focus was lost gives -1 here,
  // and the caller skips it.
  if (!create) return -1;
  // The lowest id not in use, as phones number fingers.
  int id = 0;
  while (std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
  // With fingers 0, 1 and 2 down, lifting 1 frees its number, and the next finger to land becomes
  // 1 again.
  _fingers[key] = id;
  return id;
}

void SdlPlatform::HandleInput(const SDL_Event& e, Input& in) {
  // Window coordinates (top-left origin) to drawable pixels from the bottom-left.
  float sx = _winW > 0 ? static_cast<float>(_drawW) / static_cast<float>(_winW) : 1.0f;
  float sy = _winH > 0 ? static_cast<float>(_drawH) / static_cast<float>(_winH) : 1.0f;
  // With an 800x600 window and a 1600x1200 drawable both scales are 2, so the window point (400,
  // 100) becomes (800, 1000).
  auto mousePos = [&](int x, int y) {
    return Vec2{static_cast<float>(x) * sx, static_cast<float>(_drawH) - static_cast<float>(y) * sy};
  };
  switch (e.type) {
    case SDL_KEYDOWN:
      if (!e.key.repeat) in.KeyDown(MapScancode(e.key.keysym.scancode));
      break;
    case SDL_KEYUP:
      in.KeyUp(MapScancode(e.key.keysym.scancode));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // made from a real finger: the touch carries it
      in.MouseMove(mousePos(e.motion.x, e.motion.y),
                   {static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // The position is updated first, with no movement, so that the click lands where the button
      // event happened.
      in.MouseMove(mousePos(e.button.x, e.button.y), {});
      in.MouseButton(MouseButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Mouse-made fingers count only in the touch scheme; real fingers always.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID && !_options.touchScheme) break;
      // Finger positions arrive as fractions of the window, so they are scaled straight to pixels:
      // y 0.25 on a drawable 1200 high gives 900 from the bottom.
      Vec2 p{e.tfinger.x * static_cast<float>(_drawW), (1.0f - e.tfinger.y) * static_cast<float>(_drawH)};
      if (e.type == SDL_FINGERDOWN) {
        in.TouchDown(FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, true), p);
      } else if (e.type == SDL_FINGERMOTION) {
        int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false);
        if (id >= 0) in.TouchMove(id, p);
      } else {
        int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false);
        if (id >= 0) in.TouchUp(id, p);
        // Erased only after TouchUp has used the slot; from here its number is free for a new
        // finger.
        _fingers.erase({e.tfinger.touchId, e.tfinger.fingerId});
      }
      break;
    }
    default:
      break;
  }
}

void SdlPlatform::PumpEvents(Engine& engine, bool inputToo) {
  if (!_window) return;
  Input& in = engine.input();
  // Sizes are refreshed before the queue is read, because HandleInput converts positions with
  // them.
  UpdateSize(engine);
  ApplyCursor(in);
  _gamepads.ApplyRumble(in);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine.quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            engine.SendApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys and fingers held while the window went away are let go.
            in.ReleaseAll();
            _fingers.clear();
            engine.SendApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            UpdateSize(engine);
            break;
          default:
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        // A phone may take the GL surface away: draw nothing until we are back.
        _inBackground = true;
        // The renderer is paused before the game hears of the pause and resumed before it hears of
        // the return.
        if (Renderer* r = engine.FindSubsystem<Renderer>()) r->SetPaused(true);
        engine.SendApplicationPause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        _inBackground = false;
        if (Renderer* r = engine.FindSubsystem<Renderer>()) r->SetPaused(false);
        engine.SendApplicationPause(false);
        break;
      case SDL_APP_TERMINATING:
        engine.quitRequested = true;
        break;
      default:
        // Fullscreen belongs to the window: it works during a replay too, and
        // the game never sees the key (Enter is not also pressed).
        if (HandleWindowKey(e)) break;
        if (!inputToo) {
          // Plugging and pulling pads is still followed; their input is the replay's.
          if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) {
            // The gamepad code writes connection and button state into whatever Input it is given.
            // This throwaway one absorbs the writes, leaving the engine's input to the replay,
            // while _gamepads still tracks which pad is open.
            Input scratch;
            _gamepads.HandleEvent(e, scratch);
          }
          break;
        }
        if (_gamepads.HandleEvent(e, in)) break;
        HandleInput(e, in);
        break;
    }
  }
}

void SdlPlatform::Present() {
  // In the background the GL surface may be gone, so nothing is swapped until the app returns.
  if (_window && !_inBackground) SDL_GL_SwapWindow(_window);
}

bool SdlPlatform::Screenshot(const std::string& path) {
  if (!_window) return false;
  // Take the picture after drawing and before Present, since the contents of a back buffer are
  // undefined after a swap.
  return WriteBackBufferPng(path, _drawW, _drawH);
}

void SdlPlatform::WaitForNextFrame() {
  using clock = std::chrono::steady_clock;
  // Without an engine, or with a target of 0 or less, no wait happens here and the pace is left to
  // vsync.
  int fps = Engine::Exists() ? Engine::Get().time().targetFrameRate : -1;
  auto now = clock::now();
  if (fps > 0) {
    auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto due = _lastFrame + period;
    if (due > now) {
      std::this_thread::sleep_until(due);
      // The planned time is kept, not the moment of waking, so late wake-ups do not add up. At 50
      // frames per second, waking at 21 ms instead of 20 still makes the next frame due at 40.
      _lastFrame = due;
    } else {
      // Late: start counting again from now rather than rushing to catch up.
      _lastFrame = now;
    }
  } else {
    _lastFrame = now;
  }
}

std::string SdlPlatform::PrefPath() { return DefaultPrefPath(); }

std::string SdlPlatform::DefaultPrefPath() {
  // SDL allocates this string, so it is copied and given back through SDL_free. If SDL finds no
  // folder, the result is empty.
  char* p = SDL_GetPrefPath("LastOrder", "LastOrder");
  if (!p) return "";
  std::string s = p;
  SDL_free(p);
  return s;
}

std::string SdlPlatform::PreferredLanguageCode() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return "";
  std::string code;
  // The list ends with an entry whose language is null, so even the first entry is checked before
  // it is copied.
  if (locales[0].language) code = locales[0].language;
  SDL_free(locales);
  // "ru", "pt_BR" -> "ru", "pt": only the language part, lower case.
  code = code.substr(0, code.find_first_of("_-."));
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  // The C locale names no language.
  if (code == "c" || code == "posix") return "";
  return code;
}

void SdlPlatform::Close() {
  // The order matters: pads go before SDL_Quit, and the context goes before the window it was made
  // for. Cleared pointers and flags let the destructor run this again after an earlier Close.
  _gamepads.Close();
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  _context = nullptr;
  if (_window) SDL_DestroyWindow(_window);
  _window = nullptr;
  if (_sdlStarted) SDL_Quit();
  _sdlStarted = false;
  _fingers.clear();
}

}  // namespace engine

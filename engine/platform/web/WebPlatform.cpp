#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPlatform.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererStart.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";
// Phones report up to 3 or 4; past 2 the picture hardly improves while the
// fill cost grows with the square.
constexpr double kMaxPixelRatio = 2.0;

// Browsers keep Web Audio silent until the player interacts with the page:
// resume it from inside the gesture's handler. Only some events count as one
// (a touch's end, not its start; a click; a key), so every such event asks
// until the sound runs.
void UnlockAudio() {
  static bool running = false;
  if (running) return;
  running = EM_ASM_INT({
    if (typeof AL === 'undefined' || !AL.contexts) return 0;
    var all = 1;
    for (var id in AL.contexts) {
      var c = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (!c || c.state === 'running') continue;
      all = 0;
      (function(ctx) {
        ctx.resume().then(function() {
          if (ctx.state !== 'running' || ctx.loStarted) return;
          ctx.loStarted = true;
          console.log('[message] [Platform] sound started (Web Audio at ' + ctx.sampleRate + ' Hz)');
        });
      })(c);
    }
    return all;
  });
}

WebInputEvent::Kind TouchKind(int eventType) {
  switch (eventType) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
      return WebInputEvent::Kind::TouchStart;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
      return WebInputEvent::Kind::TouchMove;
    case EMSCRIPTEN_EVENT_TOUCHEND:
      return WebInputEvent::Kind::TouchEnd;
    default:
      return WebInputEvent::Kind::TouchCancel;
  }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* p = static_cast<WebPlatform*>(user);
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) UnlockAudio();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    WebInputEvent w;
    w.kind = TouchKind(type);
    w.id = t.identifier;
    w.x = static_cast<float>(t.targetX);
    w.y = static_cast<float>(t.targetY);
    p->Queue(w);
  }
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* p = static_cast<WebPlatform*>(user);
  WebInputEvent w;
  w.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebInputEvent::Kind::MouseDown
           : type == EMSCRIPTEN_EVENT_MOUSEUP ? WebInputEvent::Kind::MouseUp
                                              : WebInputEvent::Kind::MouseMove;
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) UnlockAudio();
  w.id = e->button;
  w.x = static_cast<float>(e->targetX);
  w.y = static_cast<float>(e->targetY);
  w.dx = static_cast<float>(e->movementX);
  w.dy = static_cast<float>(e->movementY);
  p->Queue(w);
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* p = static_cast<WebPlatform*>(user);
  WebInputEvent w;
  w.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? WebInputEvent::Kind::KeyDown : WebInputEvent::Kind::KeyUp;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) UnlockAudio();
  w.code = e->code;
  w.repeat = e->repeat;
  Key k = WebInput::MapCode(w.code);
  p->Queue(w);
  // The game's keys stay with the game (Space must not scroll, Tab not move
  // focus); the browser's own (reload, developer tools) keep working.
  return k != Key::None && k != Key::F5 && k != Key::F11 && k != Key::F12;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  WebInputEvent w;
  w.kind = WebInputEvent::Kind::Blur;
  static_cast<WebPlatform*>(user)->Queue(w);
  return EM_FALSE;
}

EM_BOOL VisibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<WebPlatform*>(user)->OnVisibility(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL ResizeCallback(int, const EmscriptenUiEvent*, void* user) {
  static_cast<WebPlatform*>(user)->OnResize();
  return EM_FALSE;
}

EM_BOOL PointerLockCallback(int, const EmscriptenPointerlockChangeEvent* e, void* user) {
  static_cast<WebPlatform*>(user)->OnPointerLock(e->isActive != 0);
  return EM_FALSE;
}

}  // namespace

WebPlatform::~WebPlatform() { Close(); }

bool WebPlatform::Open(const Options& opt, std::string& error) {
  if (_context) return true;
  _options = opt;
  _input.SetTouchScheme(opt.touchScheme);
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  a.depth = EM_TRUE;
  a.stencil = EM_TRUE;  // the outline highlight needs it
  a.antialias = EM_FALSE;
  a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &a);
  if (ctx <= 0) {
    error = "the browser gives no WebGL2 context (error " + std::to_string(static_cast<int>(ctx)) + ")";
    return false;
  }
  _context = static_cast<int>(ctx);
  emscripten_webgl_make_context_current(ctx);

  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
  // Up and move on the whole document, so a drag that leaves the canvas still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnBlur);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, VisibilityCallback);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, ResizeCallback);
  emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, PointerLockCallback);
  EmscriptenVisibilityChangeEvent vis;
  if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS) _hidden = vis.hidden != 0;

  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::Message("Platform", std::string("canvas, ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));
  return true;
}

bool WebPlatform::Attach(Engine& engine) {
  if (!_context) return false;
  bool ok = StartRenderer(engine);
  _engine = &engine;
  _resized = true;
  UpdateSize(engine);
  return ok;
}

void WebPlatform::UpdateSize(Engine& engine) {
  if (!_resized) return;
  _resized = false;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  if (w != _drawW || h != _drawH) emscripten_set_canvas_element_size(kCanvas, w, h);
  _drawW = w, _drawH = h, _cssW = cssW, _cssH = cssH;
  _input.SetSizes(static_cast<float>(cssW), static_cast<float>(cssH), w, h);
  engine.input().SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
  if (Renderer* r = engine.FindSubsystem<Renderer>()) r->SetScreenSize(w, h);
}

void WebPlatform::ApplyCursor(const Input& input) {
  int lock = input.cursorLockState == CursorLockMode::Locked ? 1 : 0;
  if (_options.touchScheme) lock = 0;  // a finger has nothing to lock
  if (lock == _appliedLock) return;
  _appliedLock = lock;
  // The browser grants the lock only inside a click: deferred, it is asked
  // for again at the player's next click on the canvas.
  if (lock)
    emscripten_request_pointerlock(kCanvas, EM_TRUE);
  else if (_pointerLocked)
    emscripten_exit_pointerlock();
}

void WebPlatform::PumpEvents(Engine& engine, bool inputToo) {
  if (!_context) return;
  Input& in = engine.input();
  UpdateSize(engine);
  ApplyCursor(in);
  // Pointer lock ended by the browser (Escape): the game asks again on the next
  // click. The browser keeps that Escape to itself, so the game is told of it
  // here: it is the player's request to pause, as Escape is everywhere else.
  if (_appliedLock == 1 && !_pointerLocked) {
    _appliedLock = -1;
    WebInputEvent escape;
    escape.kind = WebInputEvent::Kind::KeyDown;
    escape.code = "Escape";
    _queue.push_back(escape);
    escape.kind = WebInputEvent::Kind::KeyUp;
    _queue.push_back(escape);
  }
  if (inputToo) _input.Apply(_queue, in);
  _queue.clear();
}

void WebPlatform::OnVisibility(bool hidden) {
  if (hidden == _hidden) return;
  _hidden = hidden;
  if (!_engine) return;
  Engine& engine = *_engine;
  // A hidden page is a phone app in the background: let go of everything,
  // pause (sound too), and tell the game, which saves and stops its clock.
  if (hidden) {
    engine.input().ReleaseAll();
    _input.Forget();
    _queue.clear();
  }
  if (Renderer* r = engine.FindSubsystem<Renderer>()) r->SetPaused(hidden);
  engine.SendApplicationFocus(!hidden);
  engine.SendApplicationPause(hidden);
  EM_ASM({
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (c) { if ($0) c.suspend(); else c.resume(); }
    }
  }, hidden ? 1 : 0);
  if (hidden) {
    // What the game wrote goes to IndexedDB now: the page may never be shown again.
    if (auto* prefs = engine.FindSubsystem<Preferences>()) prefs->Save();
    SyncStorage();
  }
}

void WebPlatform::SyncStorage() {
  EM_ASM({
    if (typeof FS === 'undefined' || !FS.syncfs) return;
    FS.syncfs(false, function(err) { if (err) console.error('[Platform] could not store the saves: ' + err); });
  });
}

bool WebPlatform::Screenshot(const std::string& path) {
  if (!_context) return false;
  return WriteBackBufferPng(path, _drawW, _drawH);
}

std::string WebPlatform::PreferredLanguageCode() {
  char* s = emscripten_run_script_string("(navigator.languages && navigator.languages[0]) || navigator.language || ''");
  std::string code = s ? s : "";
  code = code.substr(0, code.find_first_of("_-."));
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  return code;
}

void WebPlatform::Close() {
  if (!_context) return;
  emscripten_html5_remove_all_event_listeners();
  _engine = nullptr;
  emscripten_webgl_destroy_context(_context);
  _context = 0;
}

}  // namespace engine
#endif

#pragma once
// The browser's input events as the web backend records them, and their
// translation into engine::Input. Kept free of emscripten so the translation
// runs (and is tested) in the native build too.
//
// Browser events arrive between frames; the backend queues them and hands the
// queue to Apply() after Input::BeginFrame, so a key pressed and released
// between two frames is still seen as pressed for one.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

struct WebInputEvent {
  enum class Kind { TouchStart, TouchMove, TouchEnd, TouchCancel, MouseDown, MouseUp, MouseMove, KeyDown, KeyUp, Blur };
  Kind kind = Kind::MouseMove;
  // Touch: the browser's identifier of the finger. Mouse: the button (0 left, 1 middle, 2 right).
  long id = 0;
  // Canvas-relative CSS pixels from the top-left corner.
  float x = 0, y = 0;
  // Mouse movement in CSS pixels (what pointer lock reports).
  float dx = 0, dy = 0;
  // KeyboardEvent.code ("KeyW", "Space", "ShiftLeft"); repeats are marked.
  std::string code;
  bool repeat = false;
};

class WebInput {
 public:
  // Canvas size in CSS pixels and in drawable pixels (CSS size times the device pixel ratio).
  void SetSizes(float cssW, float cssH, int drawW, int drawH);
  // Touch scheme: the mouse acts as a finger (as the desktop build's mouse-made touches).
  void SetTouchScheme(bool touchScheme) { _touchScheme = touchScheme; }
  void Apply(const std::vector<WebInputEvent>& events, Input& input);
  // Focus lost: fingers are forgotten (Input::ReleaseAll lets them go).
  void Forget() { _fingers.clear(); }
  size_t fingersDown() const { return _fingers.size(); }

  static Key MapCode(const std::string& code);

 private:
  Vec2 ToPixels(float x, float y) const;
  int Slot(long browserId, bool create);

  float _sx = 1, _sy = 1;
  int _drawH = 0;
  bool _touchScheme = true;
  bool _mouseFinger = false;  // the mouse is down as a finger
  static constexpr long kMouseFinger = -1000;  // browser touch identifiers are never negative
  std::map<long, int> _fingers;  // browser identifier -> engine finger id
};

}  // namespace engine

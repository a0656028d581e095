#include "engine/input/Input.h"

#include <algorithm>

namespace engine {
namespace {
constexpr const char* kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "Space", "Return", "Escape", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Minus", "Equals",
    "KeypadMinus", "KeypadPlus", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));
}  // namespace

const char* KeyName(Key k) {
  auto i = static_cast<size_t>(k);
  return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

Key KeyFromName(const std::string& name) {
  for (size_t i = 0; i < std::size(kKeyNames); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return Key::None;
}

float Input::GetAxis(const std::string& name) const {
  if (name == "Mouse X") return _mouseDelta.x * mouseAxisScale;
  if (name == "Mouse Y") return _mouseDelta.y * mouseAxisScale;
  return 0;
}

void Input::BeginFrame() {
  _down.fill(false);
  _up.fill(false);
  _mouseDown.fill(false);
  _mouseUp.fill(false);
  _mouseDelta = {};
  std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : _touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
}

void Input::KeyDown(Key k) {
  size_t i = Index(k);
  if (i == 0) return;
  if (!_held[i]) _down[i] = true;
  _held[i] = true;
}

void Input::KeyUp(Key k) {
  size_t i = Index(k);
  if (i == 0) return;
  if (_held[i]) _up[i] = true;
  _held[i] = false;
}

void Input::MouseMove(Vec2 position, Vec2 delta) {
  _mousePosition = position;
  _mouseDelta += delta;
}

void Input::MouseButton(int b, bool down) {
  if (b < 0 || b >= 3) return;
  if (down && !_mouseHeld[b]) _mouseDown[b] = true;
  if (!down && _mouseHeld[b]) _mouseUp[b] = true;
  _mouseHeld[b] = down;
}

void Input::TouchDown(int id, Vec2 p) {
  for (auto& t : _touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.position = p;
      return;
    }
  _touches.push_back({id, p, {}, TouchPhase::Began});
}

void Input::TouchMove(int id, Vec2 p) {
  for (auto& t : _touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.deltaPosition += p - t.position;
      t.position = p;
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
      return;
    }
}

void Input::TouchUp(int id, Vec2 p, bool canceled) {
  for (auto& t : _touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.deltaPosition += p - t.position;
      t.position = p;
      t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      return;
    }
}

void Input::ReleaseAll() {
  for (size_t i = 1; i < kKeys; ++i)
    if (_held[i]) KeyUp(static_cast<Key>(i));
  for (int b = 0; b < 3; ++b) MouseButton(b, false);
  for (auto& t : _touches)
    if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
}

}  // namespace engine

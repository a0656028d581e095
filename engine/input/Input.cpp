/*
 * Turns keyboard, mouse, touch and game controller events into a per-frame state that the game
 * polls. BeginFrame has to run before a frame's events: it clears the one-frame flags and deltas,
 * and the setters that follow update the held state, raising a down or up flag only when that
 * state changes. Controller axes are stored as reported, apart from clamping, and the dead zones
 * are applied on reading. The setters also share _padInUse, which pad activity sets and fresh
 * keyboard, mouse or touch input clears. Two name tables translate keys and pad buttons to and
 * from text.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr const char* kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "Space", "Return", "Escape", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Minus", "Equals",
    "KeypadMinus", "KeypadPlus", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
// Each name sits at the index of its enum value. This check catches a missing or extra name but
// not two swapped ones. Recordings store these names, so one that holds a renamed key no longer
// loads.
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));
constexpr const char* kPadButtonNames[] = {"A",          "B",           "X",           "Y",
                                           "Back",       "Guide",       "Start",       "LeftStick",
                                           "RightStick", "LeftShoulder", "RightShoulder", "DPadUp",
                                           "DPadDown",   "DPadLeft",    "DPadRight"};
static_assert(std::size(kPadButtonNames) == static_cast<size_t>(GamepadButton::Count));
}  // namespace

const char* GamepadButtonName(GamepadButton b) {
  auto i = static_cast<size_t>(b);
  return i < std::size(kPadButtonNames) ? kPadButtonNames[i] : "A";
}

// The found flag is what tells an unknown name from a real "A", as both return GamepadButton::A.
GamepadButton GamepadButtonFromName(const std::string& name, bool* found) {
  for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
    if (name == kPadButtonNames[i]) {
      if (found) *found = true;
      return static_cast<GamepadButton>(i);
    }
  if (found) *found = false;
  return GamepadButton::A;
}

// The dead zone is radial: only the length is rescaled. A raw (0.595, 0) has (0.595 - 0.24) /
// (0.95 - 0.24) = 0.5, so it reads as (0.5, 0).
Vec2 Input::ApplyStickDeadZone(Vec2 raw) {
  float len = std::sqrt(raw.x * raw.x + raw.y * raw.y);
  if (!(len > STICK_DEAD_ZONE)) return {};  // also NaN
  // Rescaled from the dead zone's edge, so a slow push starts from 0 and not with a jump.
  float scaled = std::min(1.0f, (len - STICK_DEAD_ZONE) / (STICK_FULL_TILT - STICK_DEAD_ZONE));
  return {raw.x / len * scaled, raw.y / len * scaled};
}

float Input::ApplyTriggerDeadZone(float raw) {
  if (!(raw > TRIGGER_DEAD_ZONE)) return 0;
  return std::min(1.0f, (raw - TRIGGER_DEAD_ZONE) / (1.0f - TRIGGER_DEAD_ZONE));
}

Vec2 Input::GetGamepadStick(bool right) const {
  size_t x = right ? static_cast<size_t>(GamepadAxis::RightX) : static_cast<size_t>(GamepadAxis::LeftX);
  // Relies on each Y axis directly following its X axis in GamepadAxis.
  return ApplyStickDeadZone({_padAxes[x], _padAxes[x + 1]});
}

float Input::GetGamepadAxis(GamepadAxis a) const {
  switch (a) {
    case GamepadAxis::LeftX:
      // A single axis still needs the whole stick, since the dead zone looks at both: x = 0.1
      // alone reads 0, but together with y = 0.9 it reads about 0.1.
      return GetGamepadStick(false).x;
    case GamepadAxis::LeftY:
      return GetGamepadStick(false).y;
    case GamepadAxis::RightX:
      return GetGamepadStick(true).x;
    case GamepadAxis::RightY:
      return GetGamepadStick(true).y;
    case GamepadAxis::LeftTrigger:
    case GamepadAxis::RightTrigger:
      return ApplyTriggerDeadZone(_padAxes[AxisIndex(a)]);
    default:
      return 0;
  }
}

bool Input::GetGamepadTriggerDown(GamepadAxis a, float threshold) const {
  if (a != GamepadAxis::LeftTrigger && a != GamepadAxis::RightTrigger) return false;
  size_t i = AxisIndex(a);
  // The earlier value is the copy BeginFrame took, so a trigger kept pressed reports only the
  // frame in which it crossed the threshold.
  return ApplyTriggerDeadZone(_padAxes[i]) >= threshold && ApplyTriggerDeadZone(_padAxesBefore[i]) < threshold;
}

bool Input::AxisActive(size_t axis) const {
  if (axis >= static_cast<size_t>(GamepadAxis::LeftTrigger))
    return ApplyTriggerDeadZone(_padAxes[axis]) > 0;
  Vec2 s = GetGamepadStick(axis >= static_cast<size_t>(GamepadAxis::RightX));
  return s.x != 0 || s.y != 0;
}

void Input::SetGamepadConnected(bool connected) {
  if (!connected) {
    // Buttons are let go through SetGamepadButton so that their up flags are set and the game sees
    // the releases.
    for (size_t i = 0; i < kPadButtons; ++i)
      if (_padHeld[i]) SetGamepadButton(static_cast<GamepadButton>(i), false);
    _padAxes.fill(0);
    _padInUse = false;
    _rumblePending = false;
  }
  _padConnected = connected;
}

void Input::SetGamepadButton(GamepadButton b, bool down) {
  size_t i = PadIndex(b);
  if (down && !_padHeld[i]) {
    _padDown[i] = true;
    if (_padConnected) _padInUse = true;
  }
  if (!down && _padHeld[i]) _padUp[i] = true;
  _padHeld[i] = down;
}

void Input::SetGamepadAxis(GamepadAxis a, float raw) {
  size_t i = AxisIndex(a);
  // std::clamp would let NaN through, and it would then stay in _padAxes.
  if (!std::isfinite(raw)) raw = 0;
  _padAxes[i] = std::clamp(raw, i >= static_cast<size_t>(GamepadAxis::LeftTrigger) ? 0.0f : -1.0f, 1.0f);
  if (_padConnected && AxisActive(i)) _padInUse = true;
}

void Input::RequestGamepadRumble(float low, float high, float seconds) {
  // A new request replaces one that has not been taken yet.
  _rumble = {std::clamp(low, 0.0f, 1.0f), std::clamp(high, 0.0f, 1.0f), std::max(0.0f, seconds)};
  _lastRumble = _rumble;
  _rumblePending = true;
  ++_rumbleCount;
}

bool Input::TakeGamepadRumble(GamepadRumble& out) {
  if (!_rumblePending) return false;
  _rumblePending = false;
  out = _rumble;
  return true;
}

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
  _padDown.fill(false);
  _padUp.fill(false);
  // Has to be copied before this frame's SetGamepadAxis calls, or GetGamepadTriggerDown would find
  // no crossing.
  _padAxesBefore = _padAxes;
  // Finished touches stay listed until here, so the game can see their last phase.
  std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : _touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
}

void Input::KeyDown(Key k) {
  size_t i = Index(k);
  if (i == 0) return;
  // A repeated KeyDown for a held key raises no new down flag and leaves _padInUse alone.
  if (!_held[i]) {
    _down[i] = true;
    StopUsingGamepad();
  }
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
  // Summed, because several moves can arrive within one frame.
  _mouseDelta += delta;
  if (delta.x != 0 || delta.y != 0) StopUsingGamepad();
}

void Input::MouseButton(int b, bool down) {
  if (b < 0 || b >= 3) return;
  if (down && !_mouseHeld[b]) {
    _mouseDown[b] = true;
    StopUsingGamepad();
  }
  if (!down && _mouseHeld[b]) _mouseUp[b] = true;
  _mouseHeld[b] = down;
}

void Input::TouchDown(int id, Vec2 p) {
  // A finger that is already down only gets a new position. A finished touch with the same id is
  // passed over, so a quick second tap gets its own entry.
  for (auto& t : _touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.position = p;
      return;
    }
  _touches.push_back({id, p, {}, TouchPhase::Began});
  StopUsingGamepad();
}

void Input::TouchMove(int id, Vec2 p) {
  for (auto& t : _touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.deltaPosition += p - t.position;
      t.position = p;
      // A touch that moves in its first frame stays Began, so the game does not miss its start.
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
  // Keys and buttons go through their setters, so each held one raises its up flag in this frame.
  for (size_t i = 1; i < kKeys; ++i)
    if (_held[i]) KeyUp(static_cast<Key>(i));
  for (int b = 0; b < 3; ++b) MouseButton(b, false);
  for (size_t i = 0; i < kPadButtons; ++i)
    if (_padHeld[i]) SetGamepadButton(static_cast<GamepadButton>(i), false);
  _padAxes.fill(0);
  for (auto& t : _touches)
    if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
}

}  // namespace engine

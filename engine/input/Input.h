#pragma once
// Input state of the current frame, filled by a platform backend from its
// events (or by a test or a replay from a script). Screen coordinates are
// pixels from the bottom-left corner of the window.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class Key : uint16_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow, Minus, Equals, KeypadMinus, KeypadPlus,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
const char* KeyName(Key k);
Key KeyFromName(const std::string& name);  // Key::None if unknown

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, bottom-left origin
  Vec2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

// A game controller in the common layout (face buttons named by position on
// the usual pad: A bottom, B right, X left, Y top).
enum class GamepadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight,
  Count
};
const char* GamepadButtonName(GamepadButton b);
GamepadButton GamepadButtonFromName(const std::string& name, bool* found = nullptr);

// Sticks in -1 to 1 with x to the right and y up (pushed forward); triggers 0 to 1.
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// A request to shake the pad, taken by the backend that owns the device.
struct GamepadRumble {
  float lowFrequency = 0;   // 0 to 1, the heavy motor
  float highFrequency = 0;  // 0 to 1, the light motor
  float seconds = 0;
};

class Input {
 public:
  // --- read side (the game) ---
  bool GetKey(Key k) const { return _held[Index(k)]; }
  bool GetKeyDown(Key k) const { return _down[Index(k)]; }
  bool GetKeyUp(Key k) const { return _up[Index(k)]; }
  // "Mouse X" / "Mouse Y": mouse movement this frame (pixels, y up), scaled by
  // mouseAxisScale as an engine's axis sensitivity would be.
  float GetAxis(const std::string& name) const;
  bool GetMouseButton(int b) const { return b >= 0 && b < 3 && _mouseHeld[b]; }
  bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && _mouseDown[b]; }
  bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && _mouseUp[b]; }
  Vec2 mousePosition() const { return _mousePosition; }
  Vec2 mouseDelta() const { return _mouseDelta; }
  int touchCount() const { return static_cast<int>(_touches.size()); }
  const Touch& GetTouch(int i) const { return _touches.at(i); }
  const std::vector<Touch>& touches() const { return _touches; }
  Vec2 screenSize() const { return _screen; }

  // --- game controller (the first one connected) ---
  bool GetGamepadButton(GamepadButton b) const { return _padHeld[PadIndex(b)]; }
  bool GetGamepadButtonDown(GamepadButton b) const { return _padDown[PadIndex(b)]; }
  bool GetGamepadButtonUp(GamepadButton b) const { return _padUp[PadIndex(b)]; }
  // After the dead zones (see GamepadDeadZone): a stick resting off centre reads 0, and the
  // value grows from 0 at the edge of the dead zone to 1 at full tilt, with no jump.
  float GetGamepadAxis(GamepadAxis a) const;
  Vec2 GetGamepadStick(bool right) const;
  // A trigger used as a button: it went past `threshold` (after the dead zone) this frame.
  bool GetGamepadTriggerDown(GamepadAxis trigger, float threshold) const;
  // The value the device reported, before the dead zones.
  float GetGamepadAxisRaw(GamepadAxis a) const { return _padAxes[AxisIndex(a)]; }
  bool gamepadConnected() const { return _padConnected; }
  // The player is playing with the pad: set when a pad button goes down or a stick or
  // trigger leaves its dead zone, cleared by a touch, a key, a mouse button or mouse
  // movement (the on-screen controls come back then) and when the pad goes away.
  bool gamepadInUse() const { return _padInUse; }

  // Stick dead zone (radial, of the stick's length) and trigger dead zone.
  static constexpr float STICK_DEAD_ZONE = 0.24f;
  static constexpr float STICK_FULL_TILT = 0.95f;  // worn sticks never quite reach 1
  static constexpr float TRIGGER_DEAD_ZONE = 0.12f;
  // The dead-zoned value of one stick (raw x, y in -1 to 1): 0 inside the dead zone,
  // then rescaled so the length runs from 0 to 1, direction kept.
  static Vec2 ApplyStickDeadZone(Vec2 raw);
  static float ApplyTriggerDeadZone(float raw);

  // Rumble: the game asks, the backend takes the request on its next pump.
  void RequestGamepadRumble(float lowFrequency, float highFrequency, float seconds);
  bool TakeGamepadRumble(GamepadRumble& out);
  // The last request made (kept after it was taken), for tests and diagnostics.
  const GamepadRumble& lastGamepadRumble() const { return _lastRumble; }
  int gamepadRumbleCount() const { return _rumbleCount; }

  CursorLockMode cursorLockState = CursorLockMode::None;
  bool cursorVisible = true;
  float mouseAxisScale = 0.1f;

  // --- write side (backends, tests, replays) ---
  // Starts a frame: clears the one-frame flags, drops ended touches, marks
  // remaining touches stationary until they move.
  void BeginFrame();
  void SetScreenSize(Vec2 s) { _screen = s; }
  void KeyDown(Key k);
  void KeyUp(Key k);
  void MouseMove(Vec2 position, Vec2 delta);
  void MouseButton(int b, bool down);
  void TouchDown(int fingerId, Vec2 position);
  void TouchMove(int fingerId, Vec2 position);
  void TouchUp(int fingerId, Vec2 position, bool canceled = false);
  void ReleaseAll();  // focus lost: every key, pad button and touch lets go
  void SetGamepadConnected(bool connected);  // false also lets go of its buttons and sticks
  void SetGamepadButton(GamepadButton b, bool down);
  // raw: as the device reports it, sticks -1 to 1 (y up), triggers 0 to 1.
  void SetGamepadAxis(GamepadAxis a, float raw);

 private:
  friend class InputReplay;  // puts a recorded frame back exactly (InputRecording.h)
  static size_t Index(Key k) { return static_cast<size_t>(k) < kKeys ? static_cast<size_t>(k) : 0; }
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  static constexpr size_t kPadButtons = static_cast<size_t>(GamepadButton::Count);
  static constexpr size_t kPadAxes = static_cast<size_t>(GamepadAxis::Count);
  static size_t PadIndex(GamepadButton b) { return static_cast<size_t>(b) < kPadButtons ? static_cast<size_t>(b) : 0; }
  static size_t AxisIndex(GamepadAxis a) { return static_cast<size_t>(a) < kPadAxes ? static_cast<size_t>(a) : 0; }
  bool AxisActive(size_t axis) const;
  void StopUsingGamepad() { _padInUse = false; }
  std::array<bool, kKeys> _held{}, _down{}, _up{};
  std::array<bool, 3> _mouseHeld{}, _mouseDown{}, _mouseUp{};
  Vec2 _mousePosition, _mouseDelta;
  std::vector<Touch> _touches;
  Vec2 _screen{1280, 720};
  std::array<bool, kPadButtons> _padHeld{}, _padDown{}, _padUp{};
  std::array<float, kPadAxes> _padAxes{};
  std::array<float, kPadAxes> _padAxesBefore{};  // as the last frame ended
  bool _padConnected = false;
  bool _padInUse = false;
  bool _rumblePending = false;
  GamepadRumble _rumble, _lastRumble;
  int _rumbleCount = 0;
};

}  // namespace engine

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
  void ReleaseAll();  // focus lost: every key and touch lets go

 private:
  friend class InputReplay;  // puts a recorded frame back exactly (InputRecording.h)
  static size_t Index(Key k) { return static_cast<size_t>(k) < kKeys ? static_cast<size_t>(k) : 0; }
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::array<bool, kKeys> _held{}, _down{}, _up{};
  std::array<bool, 3> _mouseHeld{}, _mouseDown{}, _mouseUp{};
  Vec2 _mousePosition, _mouseDelta;
  std::vector<Touch> _touches;
  Vec2 _screen{1280, 720};
};

}  // namespace engine

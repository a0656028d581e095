#pragma once
// The game controller as both input sources read it, beside their own
// devices: the left stick walks, the right stick looks, A jumps, the left
// stick's click or the left shoulder runs fast, X (or the right trigger) is
// the first ability button, pressed and held, Y (or the right shoulder) the
// second. While a window is up the pad works the interface instead (see
// engine::UiNavigation), and a button pressed there is not seen here until
// it is let go.
#include "engine/core/Math.h"
#include "engine/input/Input.h"

class GamepadInput {
 public:
  // Look input a second at full tilt of the right stick. The look controller
  // multiplies it by the sensitivity setting (0.5 by default) as it does the
  // mouse's axes: 300 is 150 degrees a second at the default setting.
  static constexpr float LOOK_PER_SECOND = 300.0f;
  // Past this the triggers count as pressed.
  static constexpr float TRIGGER_PRESSED = 0.5f;

  // x to the right, y forward; zero inside the dead zone.
  static engine::Vec2 Move();
  static bool Moving();
  // Yaw and pitch look input for this frame (real time: a slow-motion moment
  // does not slow the view).
  static engine::Vec2 Look();
  static bool Jump();
  static bool FastRun();
  static bool FirstPressed();
  static bool FirstHeld();
  static bool SecondPressed();
  static bool SecondHeld();

  // Shakes the pad, if one is connected (the backend drops it otherwise).
  static void Rumble(float lowFrequency, float highFrequency, float seconds);
  // The two moments that shake it: a screamer lunging, and a death.
  static constexpr float LUNGE_LOW = 0.9f, LUNGE_HIGH = 0.7f, LUNGE_SECONDS = 0.5f;
  static constexpr float DEATH_LOW = 1.0f, DEATH_HIGH = 0.4f, DEATH_SECONDS = 0.9f;

 private:
  // The pad is the game's (no window is using it).
  static bool ForGame();
  static bool Held(engine::GamepadButton b);
  static bool Down(engine::GamepadButton b);
  static bool TriggerHeld(engine::GamepadAxis a);
};

/*
 * Controller state is turned into game actions by reads that keep nothing between calls. They all
 * pass through ForGame, which yields nothing without a pad or while interface navigation is
 * active, and button reads also drop presses the interface has consumed. Rumble stands outside
 * that gate and needs only a running engine and a connected pad.
 */
#include "game/player/GamepadInput.h"

#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

using engine::GamepadAxis;
using engine::GamepadButton;

namespace {
engine::Input& In() { return engine::Engine::Get().input(); }

engine::UiNavigation* Navigation() {
  auto* ui = engine::Engine::Get().FindSubsystem<engine::UiSystem>();
  return ui ? &ui->navigation() : nullptr;
}
}  // namespace

bool GamepadInput::ForGame() {
  if (!In().gamepadConnected()) return false;
  engine::UiNavigation* nav = Navigation();
  // Without a UiSystem there is no navigation to compete with, so the pad belongs to the game.
  return !nav || !nav->active();
}

bool GamepadInput::Held(GamepadButton b) {
  if (!ForGame() || !In().GetGamepadButton(b)) return false;
  engine::UiNavigation* nav = Navigation();
  return !nav || !nav->Consumed(b);
}

// Going through Held applies the gate and the consumed check to the press as well.
bool GamepadInput::Down(GamepadButton b) { return Held(b) && In().GetGamepadButtonDown(b); }

bool GamepadInput::TriggerHeld(GamepadAxis a) { return ForGame() && In().GetGamepadAxis(a) >= TRIGGER_PRESSED; }

engine::Vec2 GamepadInput::Move() { return ForGame() ? In().GetGamepadStick(false) : engine::Vec2{}; }

bool GamepadInput::Moving() {
  engine::Vec2 m = Move();
  return m.x != 0 || m.y != 0;
}

engine::Vec2 GamepadInput::Look() {
  if (!ForGame()) return {};
  engine::Vec2 s = In().GetGamepadStick(true);
  // Squared response: small pushes aim finely, a full push turns quickly.
  float len = s.Length();
  // Multiplying the stick by its own length squares the response: half tilt gives 0.5 * 0.5 * 300
  // = 75 a second, full tilt 300.
  return s * (len * LOOK_PER_SECOND * engine::Time::unscaledDeltaTime());
}

bool GamepadInput::Jump() { return Held(GamepadButton::A); }

bool GamepadInput::FastRun() { return Held(GamepadButton::LeftStick) || Held(GamepadButton::LeftShoulder); }

bool GamepadInput::FirstPressed() {
  return Down(GamepadButton::X) ||
         (ForGame() && In().GetGamepadTriggerDown(GamepadAxis::RightTrigger, TRIGGER_PRESSED));
}

bool GamepadInput::FirstHeld() { return Held(GamepadButton::X) || TriggerHeld(GamepadAxis::RightTrigger); }

bool GamepadInput::SecondPressed() { return Down(GamepadButton::Y) || Down(GamepadButton::RightShoulder); }

bool GamepadInput::SecondHeld() { return Held(GamepadButton::Y) || Held(GamepadButton::RightShoulder); }

void GamepadInput::Rumble(float lowFrequency, float highFrequency, float seconds) {
  // In() goes through Engine::Get, so the existence check has to come before it.
  if (!engine::Engine::Exists()) return;
  engine::Input& in = In();
  if (in.gamepadConnected()) in.RequestGamepadRumble(lowFrequency, highFrequency, seconds);
}

/*
 * Touch controls and the gamepad are merged into one input source. Button events set flags through
 * subscriptions made in the constructor, and the read methods combine those flags with the pad's
 * state when asked; looking is instead worked out from the raw touches. Pausing makes the reads
 * neutral but does not stop the button events from updating the flags.
 */
#include "game/player/MobileInput.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Engine.h"
#include "game/player/GamepadInput.h"
#include "game/player/LinkToPlayerInScene.h"

namespace {
engine::Input& In() { return engine::Engine::Get().input(); }

// A swipe's look input, or zero if the touch did not move or jumped too far.
engine::Vec2 Swipe(const engine::Touch& t) {
  if (t.phase != engine::TouchPhase::Moved) return {};
  // A jump this large is dropped whole, not shortened to the limit, so the view stays still for
  // that frame.
  if (t.deltaPosition.Length() >= MobileInput::MAX_SWIPE_PER_FRAME) return {};
  return t.deltaPosition / MobileInput::SWIPE_DIVISOR;
}
}  // namespace

MobileInput::MobileInput(engine::Ref<engine::OnScreenJoystick> joystick, engine::Ref<ButtonActionsHandler> jumpButton,
                         const std::vector<engine::Ref<ButtonActionsHandler>>& abilityButtons,
                         engine::Ref<ButtonActionsHandler> sprintButton, engine::Component* sequenceOwner)
    : _joystick(std::move(joystick)), _owner(sequenceOwner) {
  // A short list leaves an empty reference; subscribing to it returns false, which ends in the
  // error below while the other buttons keep working.
  engine::Ref<ButtonActionsHandler> first = abilityButtons.size() > 0 ? abilityButtons[0] : nullptr;
  engine::Ref<ButtonActionsHandler> second = abilityButtons.size() > 1 ? abilityButtons[1] : nullptr;
  auto& s = _subscriptions;
  bool ok = true;
  // `&=` does not short-circuit, so every subscription is attempted even after one has failed.
  ok &= s.OnDown(jumpButton, [this] { _isJumpButtonClicked = true; });
  ok &= s.OnUp(jumpButton, [this] { _isJumpButtonClicked = false; });
  ok &= s.OnDown(sprintButton, [this] { _sprintAbilityEnabled = true; });
  ok &= s.OnUp(sprintButton, [this] { _sprintAbilityEnabled = false; });
  ok &= s.OnDown(first, [this] { StartClickPulse(_owner, _firstAbilityButtonClicked, _life); });
  ok &= s.OnDown(second, [this] { StartClickPulse(_owner, _secondAbilityButtonClicked, _life); });
  // The first ability button drives two flags: the pulse above ends with the frame, while this one
  // lasts until release.
  ok &= s.OnDown(first, [this] { _firstAbilityButtonHolded = true; });
  ok &= s.OnUp(first, [this] { _firstAbilityButtonHolded = false; });
  if (!ok) engine::Log::Error("Input", "MobileInput: an on-screen button (jump, sprint or ability) is missing");
  if (!_joystick) engine::Log::Error("Input", "MobileInput: the on-screen joystick is missing");
}

float MobileInput::RoundToTenth(float v) {
  // rint rounds halves to even in the default rounding mode.
  return static_cast<float>(std::rint(static_cast<double>(v) * 10.0) / 10.0);
}

bool MobileInput::JoystickTouched() const {
  const engine::OnScreenJoystick* j = _joystick.Get();
  return j && j->IsTouched();
}

engine::Vec2 MobileInput::ReadMovementInput() {
  const engine::OnScreenJoystick* j = _joystick.Get();
  if (engine::Time::paused()) return {};
  engine::Vec2 stick = j ? engine::Vec2{RoundToTenth(j->Horizontal()), RoundToTenth(j->Vertical())} : engine::Vec2{};
  // The pad's stick walks while the on-screen one rests.
  if (stick.x == 0 && stick.y == 0) return GamepadInput::Move();
  return stick;
}

// While the game is paused every read is neutral (see DesktopInput).
bool MobileInput::MovementButtonsPressed() {
  return !engine::Time::paused() && (JoystickTouched() || GamepadInput::Moving());
}

bool MobileInput::ReadJumpButton() { return !engine::Time::paused() && (_isJumpButtonClicked || GamepadInput::Jump()); }

bool MobileInput::ReadFirstAttackButton() {
  return !engine::Time::paused() && (_firstAbilityButtonClicked || GamepadInput::FirstPressed());
}

bool MobileInput::ReadFirstAttackButtonHold() {
  return !engine::Time::paused() && (_firstAbilityButtonHolded || GamepadInput::FirstHeld());
}

bool MobileInput::ReadSecondAttackButton() {
  return !engine::Time::paused() && (_secondAbilityButtonClicked || GamepadInput::SecondPressed());
}

engine::Vec2 MobileInput::ReadCameraRotateInput() {
  // Returning before TouchLook leaves the remembered touch count as it was, so if the number of
  // fingers changed during a pause, the first read afterwards gives no touch movement.
  if (engine::Time::paused()) return {};
  return TouchLook() + GamepadInput::Look();
}

engine::Vec2 MobileInput::TouchLook() {
  const engine::Input& in = In();
  // The count is compared with the one from the previous call, so this works as a frame-to-frame
  // check only when look input is read once a frame.
  int count = in.touchCount();
  // A finger put down or lifted never makes the view jump.
  if (count != _lastFrameTouchCount) {
    _lastFrameTouchCount = count;
    return {};
  }
  engine::Vec2 result;
  if (engine::Time::paused()) return result;
  bool stickTouched = JoystickTouched();
  for (const engine::Touch& t : in.touches()) {
    // The right side of the screen always looks. The upper area does so only while the joystick is
    // untouched, since a finger there could otherwise be the one dragging the stick.
    bool inLookRegion = t.position.x > LOOK_REGION_MIN_X || (t.position.y > LOOK_REGION_MIN_Y && !stickTouched);
    if (!inLookRegion) continue;
    result = Swipe(t);
    // The first touch in the region decides alone: if it rests, the result is zero even when a
    // second finger there is swiping.
    break;
  }
  _lastFrameTouchCount = count;
  return result;
}

engine::Vec2 MobileInput::ReadMiniGameCameraRotateInput() {
  const engine::Input& in = In();
  if (engine::Time::paused()) return {};
  // Whole-number halving: a width of 1125 gives 562. Only touches left of that turn the mini-game
  // camera, and the first such touch decides.
  int halfWidth = static_cast<int>(in.screenSize().x) / 2;
  for (const engine::Touch& t : in.touches())
    if (t.position.x < halfWidth) return Swipe(t);
  return {};
}

bool MobileInput::ReadLayerOnClick(engine::RaycastHit& hit, float, int) {
  // The hit is cleared as well, so a caller reusing the struct does not see an earlier result.
  hit = {};
  return false;
}

bool MobileInput::ReadTagOnClick(engine::RaycastHit& hit, float, const std::string&) {
  hit = {};
  return false;
}

bool MobileInput::ReadSecondAttackButtonHold() {
  return !engine::Time::paused() &&
         (_secondAbilityButtonHolded || In().GetKey(engine::Key::E) || GamepadInput::SecondHeld());
}

bool MobileInput::ReadFastRunButton() {
  if (engine::Time::paused()) return false;
  // The pad's run button works at once and needs no player body; without it, running depends on
  // the body's timeToRun() having reached the threshold.
  if (GamepadInput::FastRun()) return true;
  auto* body = LinkToPlayerInScene::Player();
  // No published body, or a destroyed one, reads as not running.
  return !engine::Time::paused() && body && body->timeToRun() >= FAST_RUN_AFTER;
}

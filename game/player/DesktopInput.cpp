/*
 * Answers the movement code's questions by polling: the reads combine the bound keys or the mouse
 * with the game controller and, for the abilities, with flags raised by the on-screen buttons. The
 * constructor hooks up two of those buttons, and their handlers start click pulses on the flags
 * that the ability reads look at later. While the game is paused the polling reads are neutral,
 * and the two click methods get the same rule from ClickRay, which they share.
 */
#include "game/player/DesktopInput.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/player/GamepadInput.h"
#include "game/player/KeyBindings.h"

using engine::Key;

namespace {
engine::Input& In() { return engine::Engine::Get().input(); }
}  // namespace

DesktopInput::DesktopInput(const std::vector<engine::Ref<ButtonActionsHandler>>& abilityButtons,
                           engine::Component* sequenceOwner)
    : _owner(sequenceOwner) {
  // A list of fewer than two buttons gives null references here. A hook that fails is only logged,
  // so construction goes on and the keys and the controller can still be read.
  engine::Ref<ButtonActionsHandler> first = abilityButtons.size() > 0 ? abilityButtons[0] : nullptr;
  engine::Ref<ButtonActionsHandler> second = abilityButtons.size() > 1 ? abilityButtons[1] : nullptr;
  if (!_subscriptions.OnDown(first, [this] { StartClickPulse(_owner, _firstAbilityButtonClicked, _life); }))
    engine::Log::Error("Input", "DesktopInput: the first ability button is missing");
  // The second on-screen button fires on release.
  if (!_subscriptions.OnUp(second, [this] { StartClickPulse(_owner, _secondAbilityButtonClicked, _life); }))
    engine::Log::Error("Input", "DesktopInput: the second ability button is missing");
}

namespace {
// While the game is paused the player's intentions wait: every read is
// neutral, so nothing walks, turns, jumps or is used behind the pause screen.
bool Paused() { return engine::Time::paused(); }
const KeyBindings& Keys() { return KeyBindings::Get(); }
}  // namespace

engine::Vec2 DesktopInput::ReadMovementInput() {
  if (Paused()) return {};
  const engine::Input& in = In();
  const KeyBindings& keys = Keys();
  // Forward and right win when opposite keys are held together.
  float y = keys.Held(in, BindAction::Forward) ? 1.0f : keys.Held(in, BindAction::Back) ? -1.0f : 0.0f;
  // The axes are filled independently, so Forward with Right gives {1, 1}, which is longer than 1;
  // limiting the length is left to whoever reads the value.
  float x = keys.Held(in, BindAction::Right) ? 1.0f : keys.Held(in, BindAction::Left) ? -1.0f : 0.0f;
  // The pad's stick walks while no key does.
  if (x == 0 && y == 0) return GamepadInput::Move();
  return {x, y};
}

bool DesktopInput::MovementButtonsPressed() {
  if (Paused()) return false;
  const engine::Input& in = In();
  const KeyBindings& keys = Keys();
  for (BindAction a : {BindAction::Forward, BindAction::Back, BindAction::Left, BindAction::Right})
    if (keys.Held(in, a)) return true;
  return GamepadInput::Moving();
}

engine::Vec2 DesktopInput::ReadCameraRotateInput() {
  if (Paused()) return {};
  // Mouse and controller are summed, not chosen between as in ReadMovementInput, so using both at
  // once turns the camera by the total.
  return engine::Vec2{In().GetAxis("Mouse X"), In().GetAxis("Mouse Y")} + GamepadInput::Look();
}

engine::Vec2 DesktopInput::ReadMiniGameCameraRotateInput() { return ReadCameraRotateInput(); }

bool DesktopInput::ReadJumpButton() {
  return !Paused() && (Keys().Held(In(), BindAction::Jump) || GamepadInput::Jump());
}

bool DesktopInput::ReadFastRunButton() {
  return !Paused() && (Keys().Held(In(), BindAction::Run) || GamepadInput::FastRun());
}

bool DesktopInput::ReadFirstAttackButton() {
  // Reading does not clear the click flag, so several reads during one pulse all see the press.
  return !Paused() &&
         (Keys().Down(In(), BindAction::Use) || _firstAbilityButtonClicked || GamepadInput::FirstPressed());
}

bool DesktopInput::ReadFirstAttackButtonHold() {
  return !Paused() && (_firstAbilityButtonHolded || Keys().Held(In(), BindAction::Use) || GamepadInput::FirstHeld());
}

bool DesktopInput::ReadSecondAttackButton() {
  return !Paused() &&
         (Keys().Down(In(), BindAction::Second) || _secondAbilityButtonClicked || GamepadInput::SecondPressed());
}

bool DesktopInput::ReadSecondAttackButtonHold() {
  return !Paused() &&
         (_secondAbilityButtonHolded || Keys().Held(In(), BindAction::Second) || GamepadInput::SecondHeld());
}

bool DesktopInput::ClickRay(engine::RaycastHit& hit, float maxHitDistance, int layerMask) {
  // Cleared first, so a false return from here does not leave the caller with the hit of an
  // earlier click.
  hit = {};
  // Tested before the camera and the physics are asked, so frames without a click cast no ray.
  if (Paused() || !In().GetMouseButtonDown(0)) return false;
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  engine::Ray ray = cam->ScreenPointToRay(In().mousePosition());
  auto r = engine::PhysicsWorld::Get().Raycast(ray.origin, ray.direction, maxHitDistance, layerMask);
  if (!r) return false;
  hit = *r;
  return true;
}

bool DesktopInput::ReadLayerOnClick(engine::RaycastHit& hit, float maxHitDistance, int layerMask) {
  return ClickRay(hit, maxHitDistance, layerMask);
}

bool DesktopInput::ReadTagOnClick(engine::RaycastHit& hit, float maxHitDistance, const std::string& tag) {
  if (!ClickRay(hit, maxHitDistance, engine::LayerMask::DEFAULT_RAYCAST_LAYERS)) return false;
  // The tag is checked on the one hit the ray returned, so an object with another tag can block a
  // tagged one behind it. On a mismatch `hit` stays filled although the result is false; callers
  // must go by the return value.
  return hit.collider && hit.collider->gameObject().CompareTag(tag);
}

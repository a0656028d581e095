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

using engine::Key;

namespace {
engine::Input& In() { return engine::Engine::Get().input(); }
}  // namespace

DesktopInput::DesktopInput(const std::vector<engine::Ref<ButtonActionsHandler>>& abilityButtons,
                           engine::Component* sequenceOwner)
    : _owner(sequenceOwner) {
  engine::Ref<ButtonActionsHandler> first = abilityButtons.size() > 0 ? abilityButtons[0] : nullptr;
  engine::Ref<ButtonActionsHandler> second = abilityButtons.size() > 1 ? abilityButtons[1] : nullptr;
  if (!_subscriptions.OnDown(first, [this] { StartClickPulse(_owner, _firstAbilityButtonClicked, _life); }))
    engine::Log::Error("Input", "DesktopInput: the first ability button is missing");
  // The second on-screen button fires on release.
  if (!_subscriptions.OnUp(second, [this] { StartClickPulse(_owner, _secondAbilityButtonClicked, _life); }))
    engine::Log::Error("Input", "DesktopInput: the second ability button is missing");
}

engine::Vec2 DesktopInput::ReadMovementInput() {
  const engine::Input& in = In();
  // Forward and right win when opposite keys are held together.
  float y = in.GetKey(Key::W) || in.GetKey(Key::UpArrow)     ? 1.0f
            : in.GetKey(Key::S) || in.GetKey(Key::DownArrow) ? -1.0f
                                                             : 0.0f;
  float x = in.GetKey(Key::D) || in.GetKey(Key::RightArrow)  ? 1.0f
            : in.GetKey(Key::A) || in.GetKey(Key::LeftArrow) ? -1.0f
                                                             : 0.0f;
  // The pad's stick walks while no key does.
  if (x == 0 && y == 0) return GamepadInput::Move();
  return {x, y};
}

bool DesktopInput::MovementButtonsPressed() {
  const engine::Input& in = In();
  for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow})
    if (in.GetKey(k)) return true;
  return GamepadInput::Moving();
}

engine::Vec2 DesktopInput::ReadCameraRotateInput() {
  return engine::Vec2{In().GetAxis("Mouse X"), In().GetAxis("Mouse Y")} + GamepadInput::Look();
}

engine::Vec2 DesktopInput::ReadMiniGameCameraRotateInput() { return ReadCameraRotateInput(); }

bool DesktopInput::ReadJumpButton() { return In().GetKey(Key::Space) || GamepadInput::Jump(); }

bool DesktopInput::ReadFastRunButton() { return In().GetKey(Key::LeftShift) || GamepadInput::FastRun(); }

bool DesktopInput::ReadFirstAttackButton() {
  return In().GetKeyDown(Key::Q) || _firstAbilityButtonClicked || GamepadInput::FirstPressed();
}

bool DesktopInput::ReadFirstAttackButtonHold() {
  return _firstAbilityButtonHolded || In().GetKey(Key::Q) || GamepadInput::FirstHeld();
}

bool DesktopInput::ReadSecondAttackButton() {
  return In().GetKeyDown(Key::E) || _secondAbilityButtonClicked || GamepadInput::SecondPressed();
}

bool DesktopInput::ReadSecondAttackButtonHold() {
  return _secondAbilityButtonHolded || In().GetKey(Key::E) || GamepadInput::SecondHeld();
}

bool DesktopInput::ClickRay(engine::RaycastHit& hit, float maxHitDistance, int layerMask) {
  hit = {};
  if (!In().GetMouseButtonDown(0)) return false;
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
  return hit.collider && hit.collider->gameObject().CompareTag(tag);
}

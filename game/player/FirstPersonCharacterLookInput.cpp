/*
 * Look input becomes two rotations with different targets and timing. Update puts yaw straight
 * onto the character body but only sums pitch into a stored angle; LateUpdate writes that angle to
 * the camera pivot. Awake finds both targets, and a missing one is logged and then skipped, so the
 * other half still works.
 */
#include "game/player/FirstPersonCharacterLookInput.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/player/DesktopInput.h"
#include "game/shell/ComfortSettings.h"
#include "game/shell/PlatformControll.h"

using namespace engine;

LO_REGISTER_COMPONENT(FirstPersonCharacterLookInput);

void FirstPersonCharacterLookInput::Fields(FieldVisitor& v) {
  v("invertLook", invertLook);
  v("mouseSensitivity", mouseSensitivity);
  v("minPitch", minPitch);
  v("maxPitch", maxPitch);
  v("_cameraPivot", _cameraPivot);
}

void FirstPersonCharacterLookInput::Awake() {
  _character = gameObject().GetComponent<FirstPersonCharacter>();
  if (!_character)
    Log::Error("Look", "'" + gameObject().name + "': the look controller needs a FirstPersonCharacter on its object");
  // A camera directly below the body is not accepted here, because its parent is the body itself
  // and tilting that would tip the whole character.
  if (!_cameraPivot)
    if (Camera* cam = gameObject().GetComponentInChildren<Camera>(true))
      if (Transform* parent = cam->transform().parent(); parent && parent != &transform()) _cameraPivot = parent;
  if (!_cameraPivot)
    Log::Error("Look", "'" + gameObject().name + "': no camera pivot (a child holding the camera) to tilt");
}

IMovementInput* FirstPersonCharacterLookInput::Source() const {
  if (_input) return _input;
  PlatformControll* pc = PlatformControll::Instance();
  return pc ? pc->movementInput() : nullptr;
}

void FirstPersonCharacterLookInput::Update() {
  if (!_enabled) return;
  IMovementInput* source = Source();
  if (!source) return;
  // The mouse looks only while the cursor is captured: a free cursor is for
  // clicking, and moving it to a button must not turn the view behind it.
  if (dynamic_cast<DesktopInput*>(source) && Engine::Get().input().cursorLockState != CursorLockMode::Locked) return;
  const Vec2 r = source->ReadCameraRotateInput();

  // The input is already an amount for this frame, so no delta time is applied: with the defaults,
  // an input of 10 gives 10 * 0.5 * 1 = 5 degrees.
  const float yaw = r.x * _sencScale * mouseSensitivity.x;
  // A body held still (canPlay false) does not turn.
  FirstPersonCharacter* body = _character.Get();
  if (yaw != 0 && body && body->canPlay()) {
    Transform& t = body->transform();
    t.SetRotation(t.rotation() * Quat::AngleAxis(-yaw, Vec3::Up()));
  }

  float pitch = r.y * mouseSensitivity.y * _sencScale;
  // The two inversions cancel each other: with both on, 5 becomes -5 and then 5 again.
  if (invertLook) pitch = -pitch;
  // The player's own choice turns the vertical look over once more.
  if (ComfortSettings::Get().invertLook()) pitch = -pitch;
  // Clamping the sum itself leaves no overshoot to unwind: 78 + 5 stops at 80, and a following -5
  // gives 75 at once.
  if (pitch != 0) _pitch = std::clamp(_pitch + pitch, PITCH_LIMIT_MIN, PITCH_LIMIT_MAX);
}

void FirstPersonCharacterLookInput::LateUpdate() {
  if (Transform* pivot = _cameraPivot.Get()) pivot->SetLocalRotation(Quat::AngleAxis(-_pitch, Vec3::Right()));
}

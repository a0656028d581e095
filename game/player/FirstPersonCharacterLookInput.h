#pragma once
// The look controller on the player body: turns the body left and right and
// tilts the camera up and down from the input source's look input, every
// frame (before the bootstrap has finished too). With the keyboard-and-mouse
// source the mouse turns the view only while the cursor is captured.
//
// Pitch is counted positive downwards, as the settings and the look rules
// think of it: a swipe or mouse movement upwards makes it smaller and the
// view goes up. Yaw is positive to the right. Our frame is right-handed with
// -Z forward, so the body turns by -yaw about its up axis and the camera's
// parent tilts by -pitch about its local x axis.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/IMovementInput.h"

class FirstPersonCharacterLookInput : public engine::Component {
  LO_COMPONENT(FirstPersonCharacterLookInput)
 public:
  // The turning rule clamps to these, whatever minPitch and maxPitch say.
  static constexpr float PITCH_LIMIT_MIN = -80;
  static constexpr float PITCH_LIMIT_MAX = 80;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  // After every frame's updates the camera's parent takes the pitch.
  void LateUpdate() override;

  void DisableCameraRotate() { _enabled = false; }
  void EnableCameraRotate() { _enabled = true; }
  bool cameraRotateEnabled() const { return _enabled; }
  float GetSensValue() const { return _sencScale; }
  void SetSensValue(float value) { _sencScale = value; }

  float pitch() const { return _pitch; }
  engine::Transform* cameraPivot() const { return _cameraPivot.Get(); }
  // The input source read; defaults to the registered PlatformControll's.
  void SetMovementInput(IMovementInput* input) { _input = input; }

  bool invertLook = true;
  engine::Vec2 mouseSensitivity{1, 1};  // yaw, pitch
  float minPitch = -80;
  float maxPitch = 80;

 private:
  IMovementInput* Source() const;

  engine::Ref<FirstPersonCharacter> _character;
  // The camera's parent (the eye point); found from the camera below the body when not set.
  engine::Ref<engine::Transform> _cameraPivot;
  IMovementInput* _input = nullptr;
  bool _enabled = true;
  float _sencScale = 0.5f;
  float _pitch = 0;
};

#pragma once
// A billboard: after every frame's updates its object takes the main camera's
// rotation, so it faces the same way as the camera (it does not point at it).
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

class LookAtCamera : public engine::Component {
  LO_COMPONENT(LookAtCamera)
 public:
  // Once: finds the main camera, the object tagged "MainCamera".
  void Start() override;
  void LateUpdate() override;

 private:
  static engine::Transform* FindMainCamera();
  engine::Ref<engine::Transform> _cameraTransform;
};

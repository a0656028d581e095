#include "game/ui/LookAtCamera.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

LO_REGISTER_COMPONENT(LookAtCamera);

using namespace engine;

namespace {
constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
}

Transform* LookAtCamera::FindMainCamera() {
  Engine& e = Engine::Get();
  for (Scene* scene : {e.activeScene(), &e.persistentScene()}) {
    if (!scene) continue;
    for (auto& o : scene->AllObjects())
      if (!o->IsDestroyRequested() && o->activeInHierarchy() && o->CompareTag(MAIN_CAMERA_TAG)) return &o->transform();
  }
  return nullptr;
}

void LookAtCamera::Start() { _cameraTransform = FindMainCamera(); }

void LookAtCamera::LateUpdate() {
  // The camera belongs to the player, who may be spawned after this billboard
  // started (or again after a respawn): look again while there is none.
  if (!_cameraTransform) _cameraTransform = FindMainCamera();
  if (!_cameraTransform) return;
  transform().SetRotation(_cameraTransform->rotation());
}

/*
 * Runs the loader scene's hand-over to the main scene, stopping with an error if there is no
 * language service.
 */
#include "game/shell/InitApplication.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "game/shell/LocalizationApplication.h"

using namespace engine;

LO_REGISTER_COMPONENT(InitApplication);

void InitApplication::Awake() {
  if (!TryRegister(this)) SceneObject::Destroy(&gameObject());
}

void InitApplication::OnDestroy() { Unregister(this); }

void InitApplication::Start() {
  // A duplicate that failed to register must not run the sequence, or the scene would be loaded
  // twice.
  if (Instance() == this) StartSequence(Run());
}

Sequence InitApplication::Run() {
  co_await Wait(1.0f);
  LocalizationApplication* lang = LocalizationApplication::Instance();
  if (!lang) {
    Log::Error("InitApplication", "loading stopped: no language service is registered");
    co_return;
  }
  // Settled before the load, so the main scene's components find the language already stored.
  lang->DefineLocalization();
  Engine::Get().LoadScene(MAIN_SCENE_INDEX);
}

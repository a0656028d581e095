/*
 * Turns a template and a spawn transform into the current player body. SpawnOfflinePlayer checks
 * its inputs, builds an upright rotation, instantiates, and records the body before announcing it,
 * so a PlayerSpawnHandler subscriber already finds it through currentPlayer(). A failed spawn is
 * logged and returns null, leaving _currentPlayer as it was.
 */
#include "game/player/PlayerFactory.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/player/LinkToPlayerInScene.h"

using namespace engine;

LO_REGISTER_COMPONENT(PlayerFactory);

void PlayerFactory::Fields(FieldVisitor& v) { v("_offlinePlayerTemplate", _offlinePlayerTemplate); }

void PlayerFactory::Awake() {
  if (!TryRegister(this)) SceneObject::Destroy(&gameObject());
}

void PlayerFactory::OnDestroy() { Unregister(this); }

FirstPersonCharacter* PlayerFactory::SpawnOfflinePlayer(Transform* SpawnT, const std::string&) {
  if (!SpawnT) {
    Log::Error("PlayerFactory", "SpawnOfflinePlayer: no spawn point");
    return nullptr;
  }
  if (_offlinePlayerTemplate.empty()) {
    Log::Error("PlayerFactory", "'" + gameObject().name + "': _offlinePlayerTemplate is not set");
    return nullptr;
  }
  // Upright, looking along the spawn point's forward (its horizontal part when it tilts).
  Vec3 forward = SpawnT->forward();
  forward.y = 0;
  // A spawn point facing straight up, (0, 1, 0), flattens to (0, 0, 0), which has no direction to
  // normalise; world forward stands in.
  if (forward.SqrLength() < 1e-8f) forward = Vec3::Forward();
  Quat rotation = Quat::LookRotation(forward.Normalized(), Vec3::Up());

  SceneObject* obj = nullptr;
  try {
    obj = SceneLoader::Instantiate(_offlinePlayerTemplate, SpawnT->position(), rotation, *gameObject().scene(), SpawnT);
  } catch (const std::exception& e) {
    Log::Error("PlayerFactory", std::string("the player template cannot be made: ") + e.what());
    return nullptr;
  }
  auto* body = obj->GetComponent<FirstPersonCharacter>();
  if (!body) {
    Log::Error("PlayerFactory", _offlinePlayerTemplate.path + ": the template's root has no FirstPersonCharacter");
    // The object is already in the scene by now, so it has to be removed before giving up.
    SceneObject::Destroy(obj);
    return nullptr;
  }
  _currentPlayer = body;
  LinkToPlayerInScene::GivePlayer(body);
  PlayerSpawnHandler.Raise(body);
  return body;
}

void PlayerFactory::DestroyPlayer() {
  // Raised before the destruction, so subscribers can still reach the body.
  PlayerDestroyHandler.Raise();
  if (FirstPersonCharacter* body = _currentPlayer.Get()) SceneObject::Destroy(&body->gameObject());
}

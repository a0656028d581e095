#pragma once
// Creates the player body from its template at the spawn point the bootstrap
// chose, publishes it (LinkToPlayerInScene) and tells subscribers.
#include <string>

#include "engine/core/Event.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"
#include "engine/scene/Transform.h"
#include "game/player/FirstPersonCharacter.h"

class PlayerFactory : public engine::Component, public engine::SingleInstance<PlayerFactory> {
  LO_COMPONENT(PlayerFactory)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  engine::Event<FirstPersonCharacter*> PlayerSpawnHandler;
  engine::Event<> PlayerDestroyHandler;

  // Creates the body at SpawnT's position, facing SpawnT's forward with the
  // world up as up, as a child of SpawnT. playerID is not used offline.
  // Null (with an error naming the template) if the body cannot be made.
  FirstPersonCharacter* SpawnOfflinePlayer(engine::Transform* SpawnT, const std::string& playerID = "");
  // Raises PlayerDestroyHandler, then destroys the current body, if any.
  void DestroyPlayer();

  FirstPersonCharacter* currentPlayer() const { return _currentPlayer.Get(); }
  void SetTemplate(const engine::TemplateRef& t) { _offlinePlayerTemplate = t; }

 private:
  engine::TemplateRef _offlinePlayerTemplate;
  engine::Ref<FirstPersonCharacter> _currentPlayer;
};

#pragma once
// Brings the visitors to the kiosk strictly one at a time: copies a random
// visitor template at the spawn point, sends it to the window, decides
// whether it is a monster, whether it opens with a question and what it
// orders; when it has walked off, removes it, tells the listeners and
// schedules the next one (5 to 14 whole seconds later). The first visitor
// after each scene load is fixed: it orders the entry at index 2 of
// _variantsToBuy, is no monster and asks nothing.
#include <string>
#include <vector>

#include "engine/data/SceneLoader.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Transform.h"
#include "game/devices/ClientMoveAwaySource.h"
#include "game/visitors/Human.h"

class ButtonRollerShutters;
class DialogManager;
class RaycastInteractor;
class SecureDisplayManager;
class PlayerHealthManager;

class HumansSpawner : public ClientMoveAwaySource {
  LO_COMPONENT(HumansSpawner)
 public:
  static constexpr float FIRST_SPAWN_WAIT = 1;
  static constexpr int NEXT_SPAWN_MIN = 5;
  static constexpr int NEXT_SPAWN_MAX_EXCLUSIVE = 15;
  static constexpr int FIRST_ORDER_INDEX = 2;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;

  // Called by the visitor when its walk away ends.
  void RemoveHuman();

  Human* curClient() const { return _curClient.Get(); }
  int spawnedCount() const { return _spawnedCount; }

 private:
  engine::Sequence SpawnHuman(bool isFirstSpawn, float waitBeforeSpawn);
  // The scene data the cycle needs; logs what is missing.
  bool DataIsUsable() const;

  engine::Ref<ButtonRollerShutters> _buttonRollerShutters;
  engine::Ref<DialogManager> _dialogManager;
  engine::Ref<RaycastInteractor> _raycastInteractor;
  engine::Ref<SecureDisplayManager> _secureDisplayManager;
  engine::Ref<PlayerHealthManager> _playerHealth;
  engine::Ref<engine::Transform> _spawnPosition;
  engine::Ref<engine::Transform> _kioskPosition;
  std::vector<engine::Ref<engine::Transform>> _moveAwayPositions;
  std::vector<engine::TemplateRef> _humanTemplate;
  int _chanceToSpawnEnemy = 0;
  std::vector<std::string> _variantsToBuy;
  int _chanceToQuestionDialog = 100;

  engine::Ref<Human> _curClient;
  int _spawnedCount = 0;
};

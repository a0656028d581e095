/*
 * Runs the visitor cycle as a chain of sequences: Start launches the first SpawnHuman, the visitor
 * it creates walks and trades by itself, and its call to RemoveHuman launches the next SpawnHuman.
 * No timer runs beside this chain, so a spawn that gives up early ends the cycle until the
 * component starts again. _curClient holds the visitor in between, and the draws from Random
 * happen in a fixed order within each spawn.
 */
#include "game/visitors/HumansSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/devices/ButtonRollerShutters.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/visitors/DialogManager.h"
#include "game/visitors/Human.h"
#include "game/visitors/PlayerHealthManager.h"
#include "game/visitors/VisitorLook.h"

using namespace engine;

LO_REGISTER_COMPONENT(HumansSpawner);

namespace {
constexpr const char* TAG = "HumansSpawner";
}

void HumansSpawner::Fields(FieldVisitor& v) {
  v("_buttonRollerShutters", _buttonRollerShutters);
  v("_dialogManager", _dialogManager);
  v("_raycastInteractor", _raycastInteractor);
  v("_secureDisplayManager", _secureDisplayManager);
  v("_playerHealth", _playerHealth);
  v("_spawnPosition", _spawnPosition);
  v("_kioskPosition", _kioskPosition);
  v("_moveAwayPositions", _moveAwayPositions);
  v("_humanTemplate", _humanTemplate);
  v("_chanceToSpawnEnemy", _chanceToSpawnEnemy);
  v("_variantsToBuy", _variantsToBuy);
  v("_chanceToQuestionDialog", _chanceToQuestionDialog);
}

void HumansSpawner::Start() { StartSequence(SpawnHuman(true, FIRST_SPAWN_WAIT)); }

// Gathers every gap before logging, so one message names them all. The optional managers are not
// checked here, since a visitor can be created without them.
bool HumansSpawner::DataIsUsable() const {
  std::string missing;
  if (!_spawnPosition) missing += " _spawnPosition";
  if (!_kioskPosition) missing += " _kioskPosition";
  if (_humanTemplate.empty()) missing += " _humanTemplate (no visitor template)";
  for (const auto& t : _moveAwayPositions)
    if (!t) missing += " _moveAwayPositions (an exit is not set)";
  if (_moveAwayPositions.empty()) missing += " _moveAwayPositions (no exit)";
  if (static_cast<int>(_variantsToBuy.size()) <= FIRST_ORDER_INDEX)
    missing += " _variantsToBuy (needs at least three product names)";
  if (missing.empty()) return true;
  Log::Error(TAG, "on \"" + gameObject().name + "\": no visitors come; missing:" + missing);
  return false;
}

Sequence HumansSpawner::SpawnHuman(bool isFirstSpawn, float waitBeforeSpawn) {
  // Zero stands for "draw the pause": the upper bound is exclusive, so 5 to 14 whole seconds come
  // out.
  if (waitBeforeSpawn == 0)
    waitBeforeSpawn = static_cast<float>(Random::Range(NEXT_SPAWN_MIN, NEXT_SPAWN_MAX_EXCLUSIVE));
  co_await Wait(waitBeforeSpawn);
  if (!DataIsUsable()) co_return;

  const TemplateRef& tmpl = _humanTemplate[Random::Range(0, static_cast<int>(_humanTemplate.size()))];
  Transform* spawn = _spawnPosition.Get();
  SceneObject* obj =
      SceneLoader::Instantiate(tmpl, spawn->position(), Quat::Identity(), *gameObject().scene(), spawn->parent());
  Human* human = obj ? obj->GetComponent<Human>() : nullptr;
  if (!human) {
    Log::Error(TAG, "visitor template \"" + tmpl.path + "\" has no Human on its root: no visitor comes");
    if (obj) SceneObject::Destroy(obj);
    co_return;
  }
  _curClient = human;
  // Raised before dressing, so the first visitor is dressed with number 1.
  ++_spawnedCount;
  // The look has its own generator, so dressing draws nothing from the game's stream.
  if (VisitorLook* look = obj->GetComponent<VisitorLook>()) look->Dress(Random::CurrentSeed(), _spawnedCount);

  Transform* exit = _moveAwayPositions[Random::Range(0, static_cast<int>(_moveAwayPositions.size()))].Get();
  human->Init(_kioskPosition->position(), exit->position(), this, _dialogManager.Get(), _raycastInteractor.Get(),
              _buttonRollerShutters.Get(), _secureDisplayManager.Get(), _playerHealth.Get());

  // Drawn before the first-visitor branch, so the first visitor uses up this number too, though it
  // ignores the result. Draws run from 0 to 99: a chance of 30 is met by 0 to 29, a chance of 0 by
  // none and 100 by all.
  int enemyDraw = Random::Range(0, 100);
  if (isFirstSpawn) {
    human->WantToBuy.push_back(_variantsToBuy[FIRST_ORDER_INDEX]);
    co_return;
  }
  if (enemyDraw < _chanceToSpawnEnemy) human->EnableEnemyState();
  if (Random::Range(0, 100) < _chanceToQuestionDialog) human->EbableQuestion();
  // Each product is a separate coin flip. If all flips fail, the last product is added anyway, so
  // an order is not left empty: with three products and three misses, the visitor wants the third.
  for (size_t i = 0; i < _variantsToBuy.size(); ++i) {
    bool wanted = Random::Range(0, 2) == 1;
    if (wanted || (i + 1 == _variantsToBuy.size() && human->WantToBuy.empty()))
      human->WantToBuy.push_back(_variantsToBuy[i]);
  }
}

void HumansSpawner::RemoveHuman() {
  if (Human* h = _curClient.Get()) SceneObject::Destroy(&h->gameObject());
  // Cleared before the event, so listeners that ask for curClient() find no visitor.
  _curClient.Reset();
  ClientMoveAwayHandler.Raise();
  StartSequence(SpawnHuman(false, 0));
}

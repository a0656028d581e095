/*
 * Runs the main scene's start-up as one sequence begun in Awake. RunGame settles the control
 * scheme, initialises the systems, spawns the player, switches the ability roots, and only then
 * sets _gameIsReady and removes the loading view. A missing reference logs an error and ends the
 * sequence there, so gameIsReady() stays false and the loading view is not removed by this code.
 */
#include "game/shell/ApplicationManager.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/player/PlayerFactory.h"
#include "game/shell/LoadingView.h"
#include "game/shell/PlatformControll.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/PanelManager.h"
#include "game/visitors/DialogManager.h"
#include "game/visitors/PathToObjectFinder.h"

using namespace engine;

LO_REGISTER_COMPONENT(ApplicationManager);

void ApplicationManager::Fields(FieldVisitor& v) {
  v("_platform", _platform);
  v("_platformControll", _platformControll);
  v("_abilitiesRootObjects", _abilitiesRootObjects);
  v("_panelManager", _panelManager);
  v("_playerFactory", _playerFactory);
  v("_pathToObjectFinder", _pathToObjectFinder);
  v("_dialogManager", _dialogManager);
  v("_playerSpawnTransform", _playerSpawnTransform);
  v("_playerSpawnAfterSecondGameEntry", _playerSpawnAfterSecondGameEntry);
}

void ApplicationManager::Awake() {
  if (!TryRegister(this)) SceneObject::Destroy(&gameObject());
  _gameIsReady = false;
  StartSequence(RunGame());
}

void ApplicationManager::Start() { Time::SetTargetFrameRate(60); }

void ApplicationManager::OnDestroy() { Unregister(this); }

namespace {
// A missing scene reference stops the bootstrap at the step that needs it.
bool Missing(bool absent, const char* field) {
  if (absent) Log::Error("ApplicationManager", std::string("bootstrap stopped: ") + field + " is not set");
  // Handing the condition back lets each step test, log and stop in a single if.
  return absent;
}
}  // namespace

Sequence ApplicationManager::RunGame() {
  // Set ahead of the Init calls, so that whatever asks IsMobile() or IsDesktop() during them gets
  // the scheme in force.
  _currentPlatform = launchPlatform;

  if (Missing(!_platformControll, "_platformControll")) co_return;
  _platformControll->Init();

  if (Missing(!_dialogManager, "_dialogManager")) co_return;
  _dialogManager->Init();

  if (Missing(!_panelManager, "_panelManager")) co_return;
  _panelManager->Init();

  if (Missing(!_pathToObjectFinder, "_pathToObjectFinder") || Missing(!_playerFactory, "_playerFactory")) co_return;
  // Comes before the spawn, so a PlayerSpawnHandler subscription made in here would not miss the
  // first player.
  _pathToObjectFinder->Init(_playerFactory.Get());

  SaveSystem* saves = SaveSystem::Instance();
  if (Missing(!saves, "the save store")) co_return;
  // The fallback "0" makes a store without this entry count as a first game, which selects
  // _playerSpawnTransform.
  bool tutorial = saves->GiveInfo("OnboardingEnded", "0") == "0";
  Ref<Transform> spawn = tutorial ? _playerSpawnTransform : _playerSpawnAfterSecondGameEntry;
  if (Missing(!spawn, tutorial ? "_playerSpawnTransform" : "_playerSpawnAfterSecondGameEntry")) co_return;
  _playerFactory->SpawnOfflinePlayer(spawn.Get(), "");

  // The size test must stay first: it short-circuits before entries 0 and 1 are indexed.
  if (Missing(_abilitiesRootObjects.size() < 2 || !_abilitiesRootObjects[0] || !_abilitiesRootObjects[1],
              "_abilitiesRootObjects (two entries)"))
    co_return;
  // Entry 0 belongs to the desktop scheme and entry 1 to the touch scheme; with Mobile in force, 0
  // goes off and 1 on.
  _abilitiesRootObjects[0]->gameObject().SetActive(_currentPlatform == Platform::Desktop);
  _abilitiesRootObjects[1]->gameObject().SetActive(_currentPlatform == Platform::Mobile);

  _gameIsReady = true;
  Log::Message("ApplicationManager", "game is ready");

  if (LoadingView* view = LoadingView::Instance()) view->DestroyView();

  co_await NextFrame();
}

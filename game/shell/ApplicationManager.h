#pragma once
// The main scene's bootstrapper: brings the systems up in a fixed order within
// the scene's first frame, spawns the player and tells the game it may start.
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"
#include "engine/scene/Transform.h"
#include "game/shell/Platform.h"

class PlatformControll;
class PanelManager;
class PlayerFactory;
class PathToObjectFinder;
class DialogManager;

class ApplicationManager : public engine::Component, public engine::SingleInstance<ApplicationManager> {
  LO_COMPONENT(ApplicationManager)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool gameIsReady() const { return _gameIsReady; }
  Platform currentPlatform() const { return _currentPlatform; }
  bool IsMobile() const { return _currentPlatform == Platform::Mobile; }
  bool IsDesktop() const { return _currentPlatform == Platform::Desktop; }

  // The control scheme the bootstrap puts in force. The game always runs the
  // touch scheme; the launcher may choose the keyboard-and-mouse scheme
  // (--controls desktop). The editor value _platform is never consulted.
  static inline Platform launchPlatform = Platform::Mobile;

 private:
  engine::Sequence RunGame();

  Platform _platform = Platform::Mobile;
  engine::Ref<PlatformControll> _platformControll;
  std::vector<engine::Ref<engine::Transform>> _abilitiesRootObjects;
  engine::Ref<PanelManager> _panelManager;
  engine::Ref<PlayerFactory> _playerFactory;
  engine::Ref<PathToObjectFinder> _pathToObjectFinder;
  engine::Ref<DialogManager> _dialogManager;
  engine::Ref<engine::Transform> _playerSpawnTransform;
  engine::Ref<engine::Transform> _playerSpawnAfterSecondGameEntry;
  bool _gameIsReady = false;
  Platform _currentPlatform = Platform::Mobile;
};

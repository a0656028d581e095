#pragma once
// Shared layer masks and tag names. Nothing in the game's behaviour depends on
// them; they are kept so that scene data can name them.
#include <string>

#include "engine/scene/Component.h"

class GameLayers : public engine::Component {
  LO_COMPONENT(GameLayers)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  static inline int PlayerLayer = 0, EnemyLayer = 0, GroundLayer = 0, PlatformLayer = 0, GroundAndRoad = 0,
                    WaterLayer = 0, DivePoint = 0, CameraLayer = 0, ClimbLayer = 0;
  static inline const std::string PlayerTag = "Player";
  static inline const std::string ReturnToPool = "ReturnToPool";
  static inline const std::string GrabObject = "GrabObject";
  static inline const std::string Bot = "Bot";

 private:
  int _playerLayer = 0, _enemyLayer = 0, _groundLayer = 0, _platformLayer = 0, _groundAndRoad = 0, _waterLayer = 0,
      _divePoint = 0, _cameraLayer = 0, _climbLayer = 0;
};

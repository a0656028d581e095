/*
 * Copies the layer values set in the scene into static members, so they can be read without an
 * instance.
 */
#include "game/shell/GameLayers.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"

LO_REGISTER_COMPONENT(GameLayers);

void GameLayers::Fields(engine::FieldVisitor& v) {
  v("_playerLayer", _playerLayer);
  v("_enemyLayer", _enemyLayer);
  v("_groundLayer", _groundLayer);
  v("_platformLayer", _platformLayer);
  v("_groundAndRoad", _groundAndRoad);
  v("_waterLayer", _waterLayer);
  v("_divePoint", _divePoint);
  v("_cameraLayer", _cameraLayer);
  v("_climbLayer", _climbLayer);
}

// The statics hold 0 until this runs, and if several of these components wake, the last one's
// values stay.
void GameLayers::Awake() {
  PlayerLayer = _playerLayer;
  EnemyLayer = _enemyLayer;
  GroundLayer = _groundLayer;
  PlatformLayer = _platformLayer;
  GroundAndRoad = _groundAndRoad;
  WaterLayer = _waterLayer;
  DivePoint = _divePoint;
  CameraLayer = _cameraLayer;
  ClimbLayer = _climbLayer;
}

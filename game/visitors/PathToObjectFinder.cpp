/*
 * Draws a two-point line from the player to a target and keeps it up to date each frame. Init
 * subscribes to the player factory, whose spawn event supplies the player that the drawing
 * sequences measure from. Each DrawPath call stops the running sequence before starting its own,
 * so two of them never move the one line renderer together. Disable hides the line when a
 * sequence's loop ends or is stopped.
 */
#include "game/visitors/PathToObjectFinder.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/PlayerFactory.h"

using namespace engine;

LO_REGISTER_COMPONENT(PathToObjectFinder);

void PathToObjectFinder::Fields(FieldVisitor& v) {
  v("_lineRenderer", _lineRenderer);
  v("_speed", _speed);
}

void PathToObjectFinder::Init(PlayerFactory* playerFactory) {
  if (!playerFactory) return;
  _factory = playerFactory;
  _spawnSub = playerFactory->PlayerSpawnHandler.Subscribe([this](FirstPersonCharacter* p) { SuscribeToPlayer(p); });
  _destroySub = playerFactory->PlayerDestroyHandler.Subscribe([this] { UnsuscribeFromPlayer(); });
}

void PathToObjectFinder::OnDestroy() {
  // The reference is set only by an Init that got a factory, so without one there is nothing to
  // unsubscribe.
  if (_factory) {
    _factory->PlayerSpawnHandler.Unsubscribe(_spawnSub);
    _factory->PlayerDestroyHandler.Unsubscribe(_destroySub);
  }
}

void PathToObjectFinder::SuscribeToPlayer(FirstPersonCharacter* player) { _player = player; }

// The guide keeps the last player it knew.
void PathToObjectFinder::UnsuscribeFromPlayer() {}

bool PathToObjectFinder::lineRendedererEnabled() const { return _lineRenderer && _lineRenderer->enabled(); }

void PathToObjectFinder::DrawPath(Transform* finishPosition, bool autoClosePath) {
  if (!finishPosition) return;
  StopDrawPath();
  _path = StartSequence(DrawTowards(Ref<Transform>(finishPosition), autoClosePath));
}

void PathToObjectFinder::DrawPath(Vec3 finishPosition, bool autoClosePath) {
  StopDrawPath();
  _path = StartSequence(DrawTowardsPoint(finishPosition, autoClosePath));
}

void PathToObjectFinder::StopDrawPath() {
  // A finished sequence has already gone through Disable, so only a running one needs stopping and
  // hiding.
  if (!_path.IsRunning()) return;
  _path.Stop();
  Disable();
}

void PathToObjectFinder::Disable() {
  if (_lineRenderer) _lineRenderer->SetEnabled(false);
  _path = {};
}

void PathToObjectFinder::Advance(Vec3 target) {
  // Shifting the texture a little on each call makes the line seem to flow; both ends are then
  // raised by LINE_HEIGHT.
  _lineRenderer->material.mainTextureOffset.x -= _speed;
  _lineRenderer->SetPositionCount(2);
  _lineRenderer->SetPosition(0, _player->transform().position() + Vec3{0, LINE_HEIGHT, 0});
  _lineRenderer->SetPosition(1, target + Vec3{0, LINE_HEIGHT, 0});
}

Sequence PathToObjectFinder::DrawTowards(Ref<Transform> target, bool autoClosePath) {
  if (_lineRenderer) _lineRenderer->SetEnabled(true);
  if (!_player || !_lineRenderer) co_return;
  _lineRenderer->material.mainTextureOffset = {0, 0};
  // The target's position is read again each frame, so the line follows a moving object, and the
  // loop ends if the player or the target goes away.
  while (_player && target) {
    // With autoClosePath a player 2 away keeps the line and one at exactly 1.5 ends it; without it
    // distance never ends the guide.
    if (Distance(_player->transform().position(), target->position()) > ARRIVE_DISTANCE || !autoClosePath) {
      if (_lineRenderer->enabled()) Advance(target->position());
      co_await NextFrame();
    } else {
      break;
    }
  }
  Disable();
}

Sequence PathToObjectFinder::DrawTowardsPoint(Vec3 target, bool autoClosePath) {
  if (_lineRenderer) _lineRenderer->SetEnabled(true);
  if (!_player || !_lineRenderer) co_return;
  _lineRenderer->material.mainTextureOffset = {0, 0};
  for (;;) {
    // A fixed point cannot disappear, so only the loss of the player or an arrival with
    // autoClosePath ends this loop.
    if (!_player || (autoClosePath && Distance(_player->transform().position(), target) <= ARRIVE_DISTANCE)) break;
    Advance(target);
    co_await NextFrame();
  }
  Disable();
}

#pragma once
// The route guide: a flowing line from the player to a target, hidden again
// when the player gets there (or when told to stop).
#include "engine/core/Event.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class PlayerFactory;
class FirstPersonCharacter;

class PathToObjectFinder : public engine::Component {
  LO_COMPONENT(PathToObjectFinder)
 public:
  static constexpr float ARRIVE_DISTANCE = 1.5f;
  static constexpr float LINE_HEIGHT = 0.75f;

  void Fields(engine::FieldVisitor& v) override;
  void OnDestroy() override;

  // Called once by the bootstrap: learns of the player through the factory.
  void Init(PlayerFactory* playerFactory);
  void SuscribeToPlayer(FirstPersonCharacter* player);
  void UnsuscribeFromPlayer();

  void DrawPath(engine::Transform* finishPosition, bool autoClosePath);
  void DrawPath(engine::Vec3 finishPosition, bool autoClosePath);
  void StopDrawPath();
  bool lineRendedererEnabled() const;

 private:
  engine::Sequence DrawTowards(engine::Ref<engine::Transform> target, bool autoClosePath);
  engine::Sequence DrawTowardsPoint(engine::Vec3 target, bool autoClosePath);
  void Disable();
  void Advance(engine::Vec3 target);

  engine::Ref<engine::LineRenderer> _lineRenderer;
  float _speed = 0.05f;
  engine::Ref<FirstPersonCharacter> _player;
  engine::SequenceHandle _path;
  engine::Ref<PlayerFactory> _factory;
  engine::SubscriptionId _spawnSub = 0, _destroySub = 0;
};

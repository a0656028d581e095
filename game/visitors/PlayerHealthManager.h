#pragma once
// The player's lives. Every loss goes through RemoveHealth; the creature under
// the ground shows the count. At 0 lives, or when the creature behind the back
// door gets in, the die window freezes the game and offers a rewarded
// advertisement for one more life, or a fresh night.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"

namespace engine {
class Button;
class SceneObject;
class Transform;
}  // namespace engine
class EnemyUnderGround;

class PlayerHealthManager : public engine::Component {
  LO_COMPONENT(PlayerHealthManager)
 public:
  static constexpr const char* REWARD_ADS_KEY = "AddPlayerHealth";
  static constexpr const char* HEALTH_SAVE_KEY = "HealthCount";
  // The death waits at most this long, and ends early once the player is this
  // close to its cause.
  static constexpr float DIE_WAIT_TIME = 5;
  static constexpr float DIE_NEAR_DISTANCE = 3;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Takes one life. With none left it does nothing: the creature stays at stage
  // 0 and no second death starts.
  void RemoveHealth();
  // One life back (never above the start number); closes the die window and
  // lets time run.
  void AddHealth();
  // Death caused by `enemy`: the die window comes within 5 s, sooner once the
  // player is within 3 of it.
  void SlowDieFromEnemy(engine::Transform* enemy);
  // Death without delay, the creature under the ground as its cause.
  void FastDie();

  int playerHealth() const { return _playerHealth; }
  int playerStartHealth() const { return _playerStartHealth; }
  bool isDying() const { return _dieSequence.IsRunning(); }

 private:
  void Die(engine::Transform* fromEnemyDie, bool fast);
  engine::Sequence DieSequence(engine::Ref<engine::Transform> cause, bool fast);
  void ShowDieWindow();
  void OnContinueButtonClick();
  void OnRestartButtonClick();
  void SetEnemyStage();
  void SaveHealth();
  engine::Transform* UnderGroundCause();

  int _playerStartHealth = 5;
  engine::Ref<EnemyUnderGround> _enemyUnderGround;
  engine::Ref<engine::SceneObject> _dieWindow;
  engine::Ref<engine::Button> _continueButton;
  engine::Ref<engine::Button> _restartButtonClick;
  int _playerHealth = 0;

  engine::SequenceHandle _dieSequence;
  engine::SubscriptionId _continueSubscription = 0;
  engine::SubscriptionId _restartSubscription = 0;
};

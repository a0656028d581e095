#pragma once
// The night's recurring door event. 300 s into the scene the knocks are
// allowed; 180 s later, and 180 s after each event has ended, somebody knocks
// at the kiosk's side door. Behind the knock is one of two threats, drawn with
// equal chance: a fire in the kiosk that costs a life unless it is put out
// within 30 s, or a creature outside the door that gets in and kills the
// player if the door is unlocked (or opened) within 30 s. The creature shows
// only on the security camera's night vision, or once it is in.
//
// Up to three knocks sound, 1 s, 11 s and 21 s into the event, from the door;
// none while the door stands open, and none once neither threat is showing.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class Door;
class DoorLock;
class PlayerHealthManager;
class SecureDisplayManager;

class KnockOnTheDoor : public engine::Component {
  LO_COMPONENT(KnockOnTheDoor)
 public:
  // Seconds between the end of one event and the start of the next.
  static constexpr float TIME_TO_KNOCK = 180;
  // The fire's and the creature's window, and how long the knocking may last.
  static constexpr float KNOCK_EVENT_TIME = 30;
  // Quiet seconds at the start of a scene before the count begins.
  static constexpr float ENABLE_DELAY = 300;
  // Seconds between knocks, and the wait before the first one.
  static constexpr float KNOCK_INTERVAL = 10;
  static constexpr float FIRST_KNOCK_DELAY = 1;
  // How long the creature stays after its window.
  static constexpr float ENEMY_LEAVE_TIME = 5;
  static constexpr const char* KNOCK_SOUND = "Knock";

  void Fields(engine::FieldVisitor& v) override;
  // Starts the quiet wait that enables the knocks.
  void Start() override;
  // The event timer.
  void Update() override;
  // A creature waiting at the door stops listening to night vision when the
  // object goes inactive (its sequences stop with it) or is destroyed.
  void OnDisable() override;
  void OnDestroy() override;

  bool isEnabled() const { return _isEnabled; }
  bool knockStarted() const { return _knockStarted; }
  float timer() const { return _timer; }
  // The creature's sequence is running (its 30 s window and the 5 s after).
  bool enemyWaiting() const { return _enemySequence.IsRunning(); }
  // Where the knocks are heard from (the knock point, else the door).
  engine::Vec3 knockPoint() const;

 private:
  void Enable() { _isEnabled = true; }
  engine::Sequence EnableAfterDelay();
  engine::Sequence Knock();
  engine::Sequence LaunchFire();
  engine::Sequence LaunchEnemy();

  void OnNightVisionSwitch(bool on);
  void ListenToNightVision();
  void StopListeningToNightVision();
  void PlayKnock();
  // A clip of the creature's model, if it has one, then back to its idle.
  void PlayEnemyClip(const char* clip);
  static constexpr const char* ENEMY_IDLE_CLIP = "Idle";
  static constexpr const char* ENEMY_KNOCK_CLIP = "Knock";
  static constexpr const char* ENEMY_ATTACK_CLIP = "Attack";
  bool FireActive() const;
  bool EnemyActive() const;
  bool DoorIsOpen() const;
  void SetEnemyActive(bool active);

  engine::Ref<engine::SceneObject> _fire;
  engine::Ref<engine::SceneObject> _enemy;
  engine::Ref<PlayerHealthManager> _playerHealthManager;
  engine::Ref<Door> _door;
  engine::Ref<DoorLock> _doorLock;
  engine::Ref<SecureDisplayManager> _securityDisplayManager;
  // Where the knocks come from (the door's middle); the door itself when empty.
  engine::Ref<engine::Transform> _knockPoint;
  float _timer = 0;
  bool _knockStarted = false;
  bool _isEnabled = false;

  engine::SequenceHandle _enemySequence;
  engine::Ref<SecureDisplayManager> _listeningTo;
  engine::SubscriptionId _nightVisionSub = 0;
};

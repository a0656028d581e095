/*
 * Stages a recurring threat at the door: Update counts the quiet time, then Knock picks a fire or
 * a creature at even odds and plays the knocks while LaunchFire or LaunchEnemy runs alongside. The
 * sequences share no result directly; they read the active state of the fire and enemy objects and
 * whether the door is open. _knockStarted stops the countdown during an event. The night vision
 * subscription lives only as long as the creature's visit, and is dropped early if the object is
 * deactivated or destroyed.
 */
#include "game/visitors/KnockOnTheDoor.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"
#include "game/devices/Door.h"
#include "game/devices/DoorLock.h"
#include "game/devices/SecureDisplayManager.h"
#include "game/visitors/PlayerHealthManager.h"
#include "game/ui/CaptionsView.h"

LO_REGISTER_COMPONENT(KnockOnTheDoor);

using namespace engine;

namespace {
constexpr const char* TAG = "KnockOnTheDoor";
}

void KnockOnTheDoor::Fields(FieldVisitor& v) {
  v("_fire", _fire);
  v("_enemy", _enemy);
  v("_playerHealthManager", _playerHealthManager);
  v("_door", _door);
  v("_doorLock", _doorLock);
  v("_securityDisplayManager", _securityDisplayManager);
  v("_knockPoint", _knockPoint);
}

// Missing references are reported once here and then tolerated: the later steps test each one
// before use.
void KnockOnTheDoor::Start() {
  const std::string where = "'" + gameObject().name + "' has no ";
  if (!_fire) Log::Error(TAG, where + "_fire: a fire event will do nothing");
  if (!_enemy) Log::Error(TAG, where + "_enemy: the creature cannot show");
  if (!_playerHealthManager) Log::Error(TAG, where + "_playerHealthManager: the threats cannot hurt");
  if (!_door) Log::Error(TAG, where + "_door: it counts as shut and the creature cannot open it");
  if (!_doorLock) Log::Error(TAG, where + "_doorLock: it counts as locked");
  if (!_securityDisplayManager) Log::Error(TAG, where + "_securityDisplayManager: night vision cannot show the creature");
  StartSequence(EnableAfterDelay());
}

Sequence KnockOnTheDoor::EnableAfterDelay() {
  co_await Wait(ENABLE_DELAY);
  Enable();
}

void KnockOnTheDoor::Update() {
  // The clock stands still during an event and was zeroed before it, so a full TIME_TO_KNOCK
  // passes between the end of one event and the next.
  if (_knockStarted || !_isEnabled) return;
  if (_timer < TIME_TO_KNOCK) {
    _timer += Time::deltaTime();
    return;
  }
  _timer = 0;
  StartSequence(Knock());
}

bool KnockOnTheDoor::FireActive() const { return _fire && _fire->activeSelf(); }
bool KnockOnTheDoor::EnemyActive() const { return _enemy && _enemy->activeSelf(); }
bool KnockOnTheDoor::DoorIsOpen() const { return _door && _door->isOpen(); }

void KnockOnTheDoor::SetEnemyActive(bool active) {
  if (SceneObject* e = _enemy.Get()) e->SetActive(active);
}

// Falls back from the knock point to the door, then to this object's own position.
Vec3 KnockOnTheDoor::knockPoint() const {
  const Transform* from = _knockPoint ? _knockPoint.Get() : (_door ? &_door->transform() : nullptr);
  return from ? from->position() : transform().position();
}

void KnockOnTheDoor::PlayEnemyClip(const char* clip) {
  if (SceneObject* e = _enemy.Get())
    if (auto* model = e->GetComponentInChildren<SkinnedModelRenderer>(true)) model->PlayOnce(clip, ENEMY_IDLE_CLIP, 0.15f);
}

void KnockOnTheDoor::PlayKnock() {
  // The creature behind the door knocks with the sound (seen on night vision).
  if (_enemySequence.IsRunning()) PlayEnemyClip(ENEMY_KNOCK_CLIP);
  AudioManager* audio = AudioManager::Instance();
  if (!audio) {
    Log::Error(TAG, "no AudioManager to play \"Knock\"");
    return;
  }
  const Transform* from = _knockPoint ? _knockPoint.Get() : (_door ? &_door->transform() : nullptr);
  if (from) {
    audio->PlayEffectAt(KNOCK_SOUND, from->position());
    CaptionsView::Say(CaptionsView::KNOCK, from->position());
  } else {
    audio->PlayEffect(KNOCK_SOUND);
  }
}

Sequence KnockOnTheDoor::Knock() {
  // Set before the first wait, so that Update cannot start a second event meanwhile.
  _knockStarted = true;
  // The threat's sequence runs alongside this one; the fire is lit at once.
  if (Random::Range(0, 2) == 1)
    _enemySequence = StartSequence(LaunchEnemy());
  else
    StartSequence(LaunchFire());

  co_await Wait(FIRST_KNOCK_DELAY);
  float knockClock = 0;
  while (knockClock < KNOCK_EVENT_TIME && !DoorIsOpen()) {
    PlayKnock();
    knockClock += KNOCK_INTERVAL;
    co_await Wait(KNOCK_INTERVAL);
    // Nobody left to knock: the fire is out, or the creature is not on screen.
    if (!FireActive() && !EnemyActive()) break;
  }
  // Only a burning fire holds the event open here. LaunchEnemy keeps its own clock and is not
  // waited for.
  co_await WaitWhile([this] { return FireActive(); });
  _knockStarted = false;
}

Sequence KnockOnTheDoor::LaunchFire() {
  if (!_fire) co_return;
  _fire->SetActive(true);
  CaptionsView::Say(CaptionsView::FIRE, _fire->transform().position());
  float clock = 0;
  // Putting the fire out means deactivating its object, which ends this loop early and skips the
  // loss of a life below.
  while (FireActive() && clock < KNOCK_EVENT_TIME) {
    clock += Time::deltaTime();
    co_await NextFrame();
  }
  if (!FireActive()) co_return;
  // Left burning: exactly one life, and the fire is gone.
  if (PlayerHealthManager* health = _playerHealthManager.Get())
    health->RemoveHealth();
  else
    Log::Error(TAG, "no _playerHealthManager to take the life for the fire");
  _fire->SetActive(false);
}

Sequence KnockOnTheDoor::LaunchEnemy() {
  ListenToNightVision();
  float clock = 0;
  // Opening the door cuts the creature's wait short; otherwise it lasts the full KNOCK_EVENT_TIME.
  while (clock < KNOCK_EVENT_TIME && !DoorIsOpen()) {
    clock += Time::deltaTime();
    co_await NextFrame();
  }
  // The lock decides, not the door: a shut but unlocked door lets the creature in, while a missing
  // lock keeps it out.
  if (_doorLock && _doorLock->isOpen()) {
    // It gets in.
    SetEnemyActive(true);
    PlayEnemyClip(ENEMY_ATTACK_CLIP);
    // Called just for a shut door, so one that already stands open is left as it is.
    if (_door && !_door->isOpen()) _door->OpenOrCloseDoor();
    // Only now: before it gets in, the knocks alone must not tell the creature from a fire.
    if (_enemy) CaptionsView::Say(CaptionsView::CREATURE, _enemy->transform().position());
    if (PlayerHealthManager* health = _playerHealthManager.Get()) {
      Transform* cause = _enemy ? &_enemy->transform() : nullptr;
      health->SlowDieFromEnemy(cause);
    } else {
      Log::Error(TAG, "no _playerHealthManager for the creature to kill the player");
    }
  }
  co_await Wait(ENEMY_LEAVE_TIME);
  // Unsubscribing comes before hiding, so a later night vision switch cannot bring the departed
  // creature back.
  StopListeningToNightVision();
  SetEnemyActive(false);
}

void KnockOnTheDoor::ListenToNightVision() {
  // Drops an earlier subscription first, so at most one is held even if a new visit begins before
  // the last has ended.
  StopListeningToNightVision();
  SecureDisplayManager* display = _securityDisplayManager.Get();
  if (!display) return;
  // Remembers the display actually subscribed to, so the id goes back to that same one even if
  // _securityDisplayManager changes later.
  _listeningTo = display;
  _nightVisionSub = display->NightVisionSwitchHandler.Subscribe([this](bool on) { OnNightVisionSwitch(on); });
  // The event only tells of switches: a player already watching night vision
  // must see the creature the moment it arrives.
  if (display->isOpen() && display->nightVisionOn()) SetEnemyActive(true);
}

void KnockOnTheDoor::StopListeningToNightVision() {
  if (SecureDisplayManager* display = _listeningTo.Get()) display->NightVisionSwitchHandler.Unsubscribe(_nightVisionSub);
  // Clearing the reference makes a repeated call harmless, which matters because a visit's end,
  // OnDisable and OnDestroy can all come here.
  _listeningTo.Reset();
  _nightVisionSub = 0;
}

void KnockOnTheDoor::OnNightVisionSwitch(bool on) { SetEnemyActive(on); }

void KnockOnTheDoor::OnDisable() {
  // A deactivated object's sequences stop, so nothing would ever unsubscribe;
  // a merely disabled component keeps its sequences and its listener.
  if (!gameObject().activeInHierarchy()) StopListeningToNightVision();
}

// The handler captures this, so it must not outlive the component.
void KnockOnTheDoor::OnDestroy() { StopListeningToNightVision(); }

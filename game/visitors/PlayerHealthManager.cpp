/*
 * Keeps the count of lives and runs the death that ends a night. Start restores the stored count,
 * passes it to the creature under the ground and connects the two buttons; later changes update
 * the creature and the save in the same way. The three ways to die meet in Die, which lets one
 * death sequence run at a time, and that sequence ends by opening the die window, stopping time
 * and holding the player. AddHealth undoes that state, while a restart resets the saves and loads
 * the scene again.
 */
#include "game/visitors/PlayerHealthManager.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/ads/ADSManager.h"
#include "game/player/GamepadInput.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/SaveSystem.h"
#include "game/visitors/EnemyUnderGround.h"

LO_REGISTER_COMPONENT(PlayerHealthManager);

using namespace engine;

namespace {
constexpr const char* TAG = "PlayerHealthManager";

// The stored lives, checked against what the night allows (0 to the start
// number); anything else counts as 0 (the start number), with a warning naming
// the value.
int ParseStoredLives(const std::string& text, int most) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: \"3x\" parses as 3 but stops before the x, so it is refused
  // here. A number too big for the type still consumes its digits and falls through to the range
  // check.
  if (ec == std::errc::invalid_argument || end != text.data() + text.size() || text.empty()) {
    Log::Warning(TAG, std::string("stored \"") + PlayerHealthManager::HEALTH_SAVE_KEY + "\" is not a whole number: \"" +
                          text + "\"; starting with full lives");
    return 0;
  }
  // With a start number of 5, \"7\" and \"-1\" both end here, while \"5\" is accepted.
  if (ec == std::errc::result_out_of_range || value < 0 || value > most) {
    Log::Warning(TAG, std::string("stored \"") + PlayerHealthManager::HEALTH_SAVE_KEY + "\" is out of range (0 to " +
                          std::to_string(most) + "): \"" + text + "\"; starting with full lives");
    return 0;
  }
  return static_cast<int>(value);
}

// The ad flow shows the rewarded advertisement; its reward calls AddHealth.
void AskRewardAdvertisement(const char* rewardKey) {
  if (ADSManager* ads = ADSManager::Instance()) {
    ads->ShowRewardADS(rewardKey);
    return;
  }
  Log::Error(TAG, std::string("no ad flow (ADSManager) to show the rewarded advertisement \"") + rewardKey + "\"");
}
}  // namespace

void PlayerHealthManager::Fields(FieldVisitor& v) {
  v("_playerStartHealth", _playerStartHealth);
  v("_enemyUnderGround", _enemyUnderGround);
  v("_dieWindow", _dieWindow);
  v("_continueButton", _continueButton);
  v("_restartButtonClick", _restartButtonClick);
}

void PlayerHealthManager::Start() {
  int stored = 0;
  if (SaveSystem* saves = SaveSystem::Instance())
    stored = ParseStoredLives(saves->GiveInfo(HEALTH_SAVE_KEY, "0"), _playerStartHealth);
  else
    Log::Error(TAG, "no SaveSystem to read \"HealthCount\" from; starting with full lives");
  // 0 means a new night (or the player left at 0 lives).
  _playerHealth = stored == 0 ? _playerStartHealth : stored;
  // The creature has to match the restored count from the start, not only after the first loss.
  SetEnemyStage();

  if (_continueButton)
    _continueSubscription = _continueButton->onClick.Subscribe([this] { OnContinueButtonClick(); });
  else
    Log::Error(TAG, "'" + gameObject().name + "' has no continue button");
  if (_restartButtonClick)
    _restartSubscription = _restartButtonClick->onClick.Subscribe([this] { OnRestartButtonClick(); });
  else
    Log::Error(TAG, "'" + gameObject().name + "' has no restart button");
}

void PlayerHealthManager::OnDestroy() {
  if (_continueButton) _continueButton->onClick.Unsubscribe(_continueSubscription);
  if (_restartButtonClick) _restartButtonClick->onClick.Unsubscribe(_restartSubscription);
}

void PlayerHealthManager::Update() {
  // Developer shortcut: the main keyboard's minus key, read even while the game
  // is frozen.
  if (Engine::Get().input().GetKeyDown(Key::Minus)) RemoveHealth();
}

void PlayerHealthManager::RemoveHealth() {
  // The display has no stage below 0, and one death at a time is enough.
  if (_playerHealth <= 0) return;
  _playerHealth -= 1;
  SetEnemyStage();
  // Going from 1 to 0 starts the slow death, which closes in on the creature under the ground. The
  // 0 is saved too, and the next Start turns it into full lives.
  if (_playerHealth <= 0) Die(UnderGroundCause(), false);
  SaveHealth();
}

void PlayerHealthManager::AddHealth() {
  // A death by SlowDieFromEnemy or FastDie takes no life, so the count may already be full here.
  // Nothing is added or saved then, but the window still closes and time runs again.
  if (_playerHealth < _playerStartHealth) {
    _playerHealth += 1;
    SetEnemyStage();
    SaveHealth();
  }
  if (_dieWindow)
    _dieWindow->SetActive(false);
  else
    Log::Error(TAG, "'" + gameObject().name + "' has no die window to close");
  Time::SetTimeScale(1);
  if (FirstPersonCharacter* player = LinkToPlayerInScene::Player()) player->AllowPlay(0);
}

void PlayerHealthManager::SlowDieFromEnemy(Transform* enemy) { Die(enemy, false); }

void PlayerHealthManager::FastDie() { Die(UnderGroundCause(), true); }

void PlayerHealthManager::Die(Transform* fromEnemyDie, bool fast) {
  if (_dieSequence.IsRunning()) {
    // A death already on its way comes as it is; only a fast one cuts it short.
    if (!fast) return;
    // The slow wait must be stopped first, or its sequence would go on beside the fast one and
    // open the window a second time.
    _dieSequence.Stop();
  }
  _dieSequence = StartSequence(DieSequence(fromEnemyDie, fast));
}

Sequence PlayerHealthManager::DieSequence(Ref<Transform> cause, bool fast) {
  // The wait adds up scaled frame time, so it stands still while the time scale is 0.
  float clock = 0;
  if (!fast) {
    bool reported = false;
    // True means keep waiting. The flag limits the warning to once per death, as this check runs
    // every frame.
    auto farFromCause = [&] {
      FirstPersonCharacter* player = LinkToPlayerInScene::Player();
      if (!player || !cause) {
        // Without both ends the distance cannot end the wait early: the clock
        // alone does.
        if (!reported)
          Log::Warning(TAG, !player ? "no player to measure the death distance from"
                                    : "the cause of the death is gone; waiting the full time");
        reported = true;
        return true;
      }
      return Distance(player->transform().position(), cause->position()) > DIE_NEAR_DISTANCE;
    };
    // If the player comes within 3 of the cause after 2 s, the window opens then; if that never
    // happens, it opens once 5 s have been counted. A fast death skips the loop and opens it at
    // once.
    while (clock < DIE_WAIT_TIME && farFromCause()) {
      clock += Time::deltaTime();
      co_await NextFrame();
    }
  }
  ShowDieWindow();
}

void PlayerHealthManager::ShowDieWindow() {
  GamepadInput::Rumble(GamepadInput::DEATH_LOW, GamepadInput::DEATH_HIGH, GamepadInput::DEATH_SECONDS);
  // Returning before time is stopped matters: without a window there would be no button to get the
  // game going again.
  if (!_dieWindow) {
    Log::Error(TAG, "'" + gameObject().name + "' has no die window to show");
    return;
  }
  _dieWindow->SetActive(true);
  Time::SetTimeScale(0);
  // The look reads real mouse and touch motion, so the body is held still too.
  if (FirstPersonCharacter* player = LinkToPlayerInScene::Player()) player->ForbidPlay();
}

void PlayerHealthManager::OnContinueButtonClick() { AskRewardAdvertisement(REWARD_ADS_KEY); }

void PlayerHealthManager::OnRestartButtonClick() {
  // The reset comes before the load so that the new scene's Start reads the count after it, not
  // the one from the lost night.
  if (SaveSystem* saves = SaveSystem::Instance())
    saves->ResetSaves();
  else
    Log::Error(TAG, "no SaveSystem to reset; the night restarts from what is stored");
  // ShowDieWindow left the time scale at 0, and nothing else on this path sets it back.
  Time::SetTimeScale(1);
  Engine::Get().LoadScene(1);
}

void PlayerHealthManager::SetEnemyStage() {
  if (_enemyUnderGround)
    _enemyUnderGround->SetEnemyHight(_playerHealth);
  else
    Log::Error(TAG, "'" + gameObject().name + "' has no creature under the ground to show the lives");
}

void PlayerHealthManager::SaveHealth() {
  if (SaveSystem* saves = SaveSystem::Instance())
    saves->SaveInfo(HEALTH_SAVE_KEY, std::to_string(_playerHealth));
  else
    Log::Error(TAG, "no SaveSystem to store \"HealthCount\"");
}

Transform* PlayerHealthManager::UnderGroundCause() {
  // Null when no creature is set; a slow death then has no distance to measure and waits its full
  // time.
  return _enemyUnderGround ? &_enemyUnderGround->transform() : nullptr;
}

/*
 * Runs the game's ads from one instance that can outlive scene loads. Awake registers it, or
 * passes a newer copy's references to it, and Start opens the ad service, reads the saved flags
 * and starts the interstitial clock and the banner wait. An interstitial goes from the clock
 * through a retrying attempt to the service, while a rewarded ad goes there from ShowRewardADS a
 * frame after the request. The service's events then grant the reward, bring back music and cursor
 * and restart the count. Both paths share _timer, _startedShowADS and the saved music level.
 */
#include "game/ads/ADSManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/ads/ADSTimerUI.h"
#include "game/ads/AdAnalytics.h"
#include "game/ads/LocalADS.h"
#include "game/ads/TimerBeforeADS.h"
#include "game/audio/AudioManager.h"
#include "game/audio/BGMusicPlay.h"
#include "game/devices/BgMusicRecorderSwitch.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/player/PlayerFactory.h"
#include "game/shell/MouseDisableButton.h"
#include "game/shell/SaveSystem.h"
#include "game/ui/PanelManager.h"
#include "game/visitors/PlayerHealthManager.h"

LO_REGISTER_COMPONENT(ADSManager);

using namespace engine;

bool ADSManager::adsBlocked = false;

namespace {
constexpr const char* TAG = "ADSManager";

SourceAudio* MusicSource() {
  AudioManager* audio = AudioManager::Instance();
  return audio ? audio->musicAudioSource() : nullptr;
}

bool IsUnder(const SceneObject* obj, const SceneObject& root) {
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}
}  // namespace

// Defined here, where LocalADS is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
ADSManager::ADSManager() = default;
ADSManager::~ADSManager() = default;

void ADSManager::Fields(FieldVisitor& v) {
  v("_playerHealthManager", _playerHealthManager);
  v("_panelManager", _panelManager);
  v("_mouseDisableButton", _mouseDisableButton);
  v("_bgMusicManager", _bgMusicManager);
  v("_timerBeforeAds", _timerBeforeAds);
  v("_timerUI", _timerUI);
  v("_playerFactory", _playerFactory);
}

void ADSManager::Awake() {
  // Only the first instance registers. A later copy hands its references over before it is
  // destroyed, and _duplicate keeps its Start and OnDestroy from touching the shared flow.
  if (!TryRegister(this)) {
    _duplicate = true;
    if (ADSManager* live = Instance()) live->Rebind(*this);
    SceneObject::Destroy(&gameObject());
    return;
  }
  if (transform().parent())
    Log::Warning(TAG, "'" + gameObject().name + "' is not a root object, so it cannot outlive its scene");
  else
    gameObject().DontDestroyOnLoad();
}

void ADSManager::Rebind(const ADSManager& fresh) {
  // Whatever the fresh copy carries inside itself goes with it; the rest are
  // the new scene's objects, which replace the destroyed ones.
  auto take = [&fresh](auto& mine, const auto& theirs) {
    // An empty reference in the fresh copy leaves the current one as it is.
    if (theirs && !IsUnder(&theirs->gameObject(), fresh.gameObject())) mine = theirs;
  };
  take(_playerHealthManager, fresh._playerHealthManager);
  take(_panelManager, fresh._panelManager);
  take(_mouseDisableButton, fresh._mouseDisableButton);
  take(_bgMusicManager, fresh._bgMusicManager);
  take(_timerBeforeAds, fresh._timerBeforeAds);
  take(_timerUI, fresh._timerUI);
  take(_playerFactory, fresh._playerFactory);
  // The music a fade was working on went with the old scene.
  _musicFade.Stop();
  // Cleared so that the next ad saves the level of the new scene's music source instead of reusing
  // the old one.
  _musicLowered = false;
}

void ADSManager::Start() {
  if (_duplicate) return;
  _isInitAds = false;
  _ads = std::make_unique<LocalADS>();
  _ads->Init(this);
  _ads->OnRewardedAdCompleted.Subscribe([this](const std::string& key) { OnReward(key); });
  _ads->OnInterstitialAdClosed.Subscribe([this] { OnCloseIntoADS(); });
  _ads->OnRewardedAdClosed.Subscribe([this] { OnCloseRewardADS(); });
  // Read before the clock starts, so its first tick already knows whether to end at once and
  // whether the limit is 70 or 130.
  if (SaveSystem* saves = SaveSystem::Instance()) {
    if (saves->GiveInfo(INTERSTITIAL_DISABLED, "0") == "1") _interstitialEnabled = false;
    if (saves->GiveInfo(FIRST_AD_SHOWN_KEY, "0") == "1") _firstAdShown = true;
  } else {
    Log::Error(TAG, "no SaveSystem to read \"InterstitialDisabled\" and \"FirstAdShown\" from");
  }
  _isInitAds = true;
  StartSequence(InterstitialClock());
  StartSequence(ShowBannerWhenReady());
}

void ADSManager::OnDestroy() {
  // The copy never registered, so unregistering is left to the live instance.
  if (_duplicate) return;
  if (_ads) _ads->Teardown();
  Unregister(this);
}

void ADSManager::SaveInfo(const char* key, const std::string& value) {
  if (SaveSystem* saves = SaveSystem::Instance())
    saves->SaveInfo(key, value);
  else
    Log::Error(TAG, std::string("no SaveSystem to store \"") + key + "\" in");
}

// One tick at once, then one per second of game time: the clock stands still
// while the game is frozen.
Sequence ADSManager::InterstitialClock() {
  while (true) {
    if (!_interstitialEnabled) co_return;
    const int limit = _firstAdShown ? TIME_TO_SHOW_ADS : TIME_TO_SHOW_FIRST_ENTER_GAME_ADS;
    const int mark = _firstAdShown ? TIMER_SHOW : TIMER_SHOW_FIRST;
    // With limit 70 and mark 65, the first tick makes _timer 1 at 0 s, so the countdown from 5
    // starts at 64 s, _timer reaches 70 at 69 s and the tick at 70 s starts the attempt.
    if (_timer < limit) {
      _timer += 1;
      if (_timer == mark) LaunchCountdown(5);
    } else if (!_startedShowADS) {
      // Holds the clock at its limit, with one attempt per round, until OnCloseIntoADS or
      // ShowRewardADS clears the flag and zeroes _timer.
      _startedShowADS = true;
      ShowIntADS(TIME_BEFORE_ADS);
      if (!_firstAdShown) {
        _firstAdShown = true;
        SaveInfo(FIRST_AD_SHOWN_KEY, "1");
      }
    }
    co_await Wait(1);
  }
}

void ADSManager::LaunchCountdown(int from) {
  if (TimerBeforeADS* view = _timerBeforeAds.Get())
    view->StartSequence(view->LaunchTimerBeforeADS(from));
  else
    Log::Error(TAG, "no _timerBeforeAds to show the countdown");
}

void ADSManager::ShowIntADS(float timeout) { StartAttempt(timeout); }

void ADSManager::StartAttempt(float timeout) {
  _showADS.Stop();
  _showADS = StartSequence(InterstitialAttempt(timeout));
  _showADSHeld = true;
}

Sequence ADSManager::InterstitialAttempt(float timeout) {
  if (!_ads->HasInternet()) {
    ShowNotInternetPanel();
    co_return;
  }
  if (!_ads->IsAdReady(AdType::Inter)) {
    Log::Message(TAG, "Interstitial not ready, retry in 10 seconds...");
    _ads->LoadOnDemand(AdType::Inter);
    co_await WaitRealtime(10);
    StartAttempt(timeout);
    co_return;
  }
  AdAnalytics::SendVideoAdsStarted(AdType::Inter, "");
  co_await WaitWhile([] { return !LinkToPlayerInScene::Player() || adsBlocked; });
  co_await WaitRealtime(timeout);
  // A panel may have opened or the player gone during the timeout, so both are checked again. The
  // new attempt then waits 0.5 s instead of the full timeout once the way is clear.
  if (!LinkToPlayerInScene::Player() || adsBlocked) {
    StartAttempt(0.5f);
    co_return;
  }
  FinalInterstitialStep();
}

void ADSManager::FinalInterstitialStep() {
  if (!_ads->HasInternet()) {
    ShowNotInternetPanel();
    return;
  }
  if (!_ads->IsAdReady(AdType::Inter)) return;
  LowerMusic(true);
  ShowInterstitialADS();
}

void ADSManager::ShowInterstitialADS() {
  if (TimerBeforeADS* view = _timerBeforeAds.Get()) view->DisableTimer();
  EnableMouse();
  _ads->ShowInterstitial();
}

void ADSManager::OnCloseIntoADS() {
  AdAnalytics::SendVideoAdsWatch(AdType::Inter, "");
  // Both are reset together: the clock counts only below the limit and starts an attempt only with
  // the flag clear, so a full round follows.
  _timer = 0;
  _startedShowADS = false;
  DisableMouse();
  RestoreMusic();
}

void ADSManager::ShowRewardADS(const std::string& rewardKey) {
  AdAnalytics::SendVideoAdsAvailable(AdType::Rewarded, rewardKey);
  if (!_ads) {
    Log::Error(TAG, "the ad flow has not started yet, so \"" + rewardKey + "\" cannot be shown");
    return;
  }
  if (!_ads->HasInternet()) {
    ShowNotInternetPanel();
    return;
  }
  if (!_ads->IsAdReady(AdType::Rewarded)) {
    _ads->LoadOnDemand(AdType::Rewarded);  // ready for the next ask
    return;                                // nothing shown, nothing granted
  }
  AdAnalytics::SendVideoAdsStarted(AdType::Rewarded, rewardKey);
  // A rewarded ad takes the place of a pending interstitial: the attempt is stopped and the clock
  // begins a new round, so the two do not follow closely.
  if (_showADSHeld) {
    _showADS.Stop();
    _timer = 0;
    _startedShowADS = false;
  }
  LowerMusic(false);
  EnableMouse();
  _rewardName = rewardKey;
  StartSequence(ShowRewardedNextFrame(rewardKey));
}

// Takes the key by value because the sequence resumes a frame later, when the caller's string may
// be gone.
Sequence ADSManager::ShowRewardedNextFrame(std::string rewardKey) {
  co_await NextFrame();
  _ads->ShowRewarded(rewardKey);
}

void ADSManager::OnReward(const std::string& rewardKey) {
  // An exception from a grant is logged here so that the timer reset and the music restore below
  // still run.
  try {
    if (rewardKey.find(':') != std::string::npos) {
      // A compound key (name:argument) has no reward of its own yet.
      Log::Message(TAG, "the compound reward key \"" + rewardKey + "\" grants nothing");
    } else if (rewardKey == PlayerHealthManager::REWARD_ADS_KEY) {
      if (PlayerHealthManager* health = _playerHealthManager.Get())
        health->AddHealth();
      else
        Log::Error(TAG, "no _playerHealthManager to give the life of \"AddPlayerHealth\"");
    } else if (rewardKey == BgMusicRecorderSwitch::REWARD_KEY) {
      if (BGMusicPlay* music = _bgMusicManager.Get())
        music->PlayRandomMusic();
      else
        Log::Error(TAG, "no _bgMusicManager to switch the music for \"SwitchBGMusic\"");
    }
  } catch (const std::exception& e) {
    Log::Error(TAG, "granting \"" + rewardKey + "\" failed: " + e.what());
  }
  _timer = 0;
  RestoreMusic();
}

void ADSManager::OnCloseRewardADS() {
  AdAnalytics::SendVideoAdsWatch(AdType::Rewarded, _rewardName);
  // OnReward may already have started the fade back. If it is still running, it is restarted from
  // the present volume; if it has finished, _musicLowered is false and this does nothing.
  RestoreMusic();
  DisableMouse();
}

Sequence ADSManager::ShowBannerWhenReady() {
  float waited = 0;
  while (waited < 15 && !(_ads && _ads->IsAdReady(AdType::Banner))) {
    co_await NextFrame();
    waited += Time::deltaTime();
  }
  if (_ads && _ads->IsAdReady(AdType::Banner))
    _ads->ShowBanner();
  else
    Log::Message(TAG, "Banner not loaded within 15 seconds.");
}

void ADSManager::DisableInterstitialADS() {
  Log::Message(TAG, "Реклама выключена");
  // The clock sees this at its next tick and ends; the saved "1" keeps it off in later runs.
  _interstitialEnabled = false;
  SaveInfo(INTERSTITIAL_DISABLED, "1");
}

void ADSManager::ShowNotInternetPanel() {
  if (PanelManager* panels = _panelManager.Get())
    panels->ShowPanel(EPanelType::NotInternet);
  else
    Log::Error(TAG, "no _panelManager to show the no-internet panel");
}

void ADSManager::EnableMouse() {
  if (MouseDisableButton* cursor = _mouseDisableButton.Get())
    cursor->EnableMouse();
  else
    Log::Error(TAG, "no _mouseDisableButton to free the cursor");
}

void ADSManager::DisableMouse() {
  if (MouseDisableButton* cursor = _mouseDisableButton.Get())
    cursor->DisableMouse();
  else
    Log::Error(TAG, "no _mouseDisableButton to capture the cursor");
}

void ADSManager::LowerMusic(bool fade) {
  SourceAudio* music = MusicSource();
  if (!music) {
    Log::Error(TAG, "no music source to quieten for the ad");
    return;
  }
  // Back-to-back ads keep the level from before the first of them.
  if (!_musicLowered) _playerMusicLevel = music->Volume();
  _musicLowered = true;
  _musicFade.Stop();
  if (fade)
    _musicFade = StartSequence(FadeMusic(0, false));
  else
    music->Volume(0);
}

void ADSManager::RestoreMusic() {
  if (!_musicLowered) return;  // the music was never lowered: it is where the player left it
  _musicFade.Stop();
  _musicFade = StartSequence(FadeMusic(_playerMusicLevel, true));
}

// Real time, so the music also comes back under the frozen die window.
Sequence ADSManager::FadeMusic(float target, bool restoring) {
  Ref<SourceAudio> source = MusicSource();
  if (!source) co_return;
  const float start = source->Volume();
  float elapsed = 0;
  while (true) {
    elapsed += Time::unscaledDeltaTime();
    const float t = std::clamp(elapsed / MUSIC_FADE_SECONDS, 0.0f, 1.0f);
    // A straight line from start to target: going from 0.8 to 0, after 0.25 s t is 0.25 and the
    // volume 0.6. At the end the target itself is set, so no rounding error is left.
    source->Volume(t >= 1 ? target : start + t * (target - start));
    if (t >= 1) break;
    co_await NextFrame();
    if (!source) co_return;
  }
  // Cleared only when the fade back is complete. An ad that interrupts it at 0.3 on the way to 0.8
  // thus finds the flag set and keeps 0.8 as the player's level.
  if (restoring) _musicLowered = false;
}

#pragma once
// The ad flow: when the player sees an ad and what a rewarded ad gives. Three
// things run at once: the interstitial clock (one every 70 s of play, 130 s
// before the first one on a device, with an "ADS in: " countdown shortly
// before), the one-off wait that shows the banner once it has loaded, and the
// rewarded path ("AddPlayerHealth": one more life; "SwitchBGMusic": another
// background track). Around every ad the music goes quiet and comes back to
// the player's own level, the cursor is freed and captured again, and the
// analytics hear of it.
//
// The flow is made with the first main scene and survives scene loads; the
// copy a reloaded main scene brings hands over its references to the scene's
// new objects (health, panels, cursor, music, player factory) and then goes.
#include <memory>
#include <optional>
#include <string>

#include "engine/data/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/SingleInstance.h"
#include "game/ads/AdType.h"

class PlayerHealthManager;
class PanelManager;
class MouseDisableButton;
class BGMusicPlay;
class TimerBeforeADS;
class ADSTimerUI;
class PlayerFactory;
class LocalADS;

class ADSManager : public engine::Component, public engine::SingleInstance<ADSManager> {
  LO_COMPONENT(ADSManager)
 public:
  static constexpr int TIME_TO_SHOW_FIRST_ENTER_GAME_ADS = 130;
  static constexpr int TIME_TO_SHOW_ADS = 70;
  static constexpr int TIMER_SHOW_FIRST = 125;
  static constexpr int TIMER_SHOW = 65;
  static constexpr float TIME_BEFORE_ADS = 2;
  static constexpr const char* INTERSTITIAL_DISABLED = "InterstitialDisabled";
  static constexpr const char* FIRST_AD_SHOWN_KEY = "FirstAdShown";
  static constexpr float MUSIC_FADE_SECONDS = 1;

  // Interstitials must wait: set while a panel is open. One flag, not a count.
  static bool adsBlocked;
  static void SetADSBlock(bool blocked) { adsBlocked = blocked; }

  ADSManager();
  ~ADSManager() override;
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ShowRewardADS(const std::string& rewardKey);
  void ShowIntADS(float timeout);
  void ShowInterstitialADS();
  engine::Sequence ShowBannerWhenReady();
  void DisableInterstitialADS();

  LocalADS* ads() const { return _ads.get(); }
  float timerForInter() const { return static_cast<float>(_timer); }
  bool startedShowADS() const { return _startedShowADS; }
  bool interstitialEnabled() const { return _interstitialEnabled; }
  bool firstAdShown() const { return _firstAdShown; }
  bool isInitAds() const { return _isInitAds; }
  const std::string& rewardName() const { return _rewardName; }
  PlayerHealthManager* playerHealthManager() const { return _playerHealthManager.Get(); }
  BGMusicPlay* bgMusicManager() const { return _bgMusicManager.Get(); }

 private:
  void OnReward(const std::string& rewardKey);
  void OnCloseIntoADS();
  void OnCloseRewardADS();
  engine::Sequence InterstitialClock();
  engine::Sequence InterstitialAttempt(float timeout);
  void FinalInterstitialStep();
  engine::Sequence ShowRewardedNextFrame(std::string rewardKey);
  void StartAttempt(float timeout);
  void LaunchCountdown(int from);
  void ShowNotInternetPanel();
  void EnableMouse();
  void DisableMouse();
  // The music goes quiet for an ad (at once or over a second) and comes back
  // over a second to the level the player had before the first ad lowered it.
  void LowerMusic(bool fade);
  void RestoreMusic();
  engine::Sequence FadeMusic(float target, bool restoring);
  // Takes the main-scene references of the copy a reloaded scene brought.
  void Rebind(const ADSManager& fresh);
  void SaveInfo(const char* key, const std::string& value);

  engine::Ref<PlayerHealthManager> _playerHealthManager;
  engine::Ref<PanelManager> _panelManager;
  engine::Ref<MouseDisableButton> _mouseDisableButton;
  engine::Ref<BGMusicPlay> _bgMusicManager;
  engine::Ref<TimerBeforeADS> _timerBeforeAds;
  engine::Ref<ADSTimerUI> _timerUI;
  engine::Ref<PlayerFactory> _playerFactory;

  int _timer = 0;
  bool _startedShowADS = false;
  engine::SequenceHandle _showADS;
  bool _showADSHeld = false;  // an interstitial attempt has been made in this run
  bool _interstitialEnabled = true;
  bool _firstAdShown = false;
  bool _isInitAds = false;
  std::unique_ptr<LocalADS> _ads;
  std::string _rewardName;
  bool _duplicate = false;

  engine::SequenceHandle _musicFade;
  bool _musicLowered = false;
  float _playerMusicLevel = 0;
};

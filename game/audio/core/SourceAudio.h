#pragma once
// The keyed audio source the game plays through: a key goes to the core, which
// finds the clip; a provider plays it on an engine source of its own. The end
// of a clip started by Play is reported once through OnFinished.
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/data/Fields.h"
#include "engine/scene/Component.h"
#include "game/audio/core/AudioProvider.h"
#include "game/audio/core/AudioProviderType.h"
#include "game/audio/core/AudioSettings.h"

class AudioManagement;

class SourceAudio : public engine::Component {
  LO_COMPONENT(SourceAudio)
 public:
  using AudioSettings = ::AudioSettings;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  void Play(const std::string& key, float time = 0);
  void PlayOneShot(const std::string& key);
  void Stop();
  void Pause();
  void UnPause();

  float Volume();
  void Volume(float value);
  bool Mute();
  void Mute(bool value);
  bool Loop();
  void Loop(bool value);
  float Pitch();
  // Clamped to -0.5..3.
  void Pitch(float value);
  float Time();
  void Time(float seconds);
  bool IsPlaying();
  // Placement: 0 plays flat; 1 plays at the object's position, at full level
  // within minDistance and fading beyond it.
  float SpatialBlend() const { return _spatialBlend; }
  void SpatialBlend(float blend, float minDistance);

  void RefreshData();
  // Called by the provider when a clip started by Play has ended by itself.
  void ClipFinished();

  std::string CurrentKey;
  engine::Event<> OnFinished;

  AudioProvider* provider() const { return _currentProvider.get(); }
  // Swaps the provider (the streaming back end is chosen here; scene data cannot).
  void UseProvider(std::unique_ptr<AudioProvider> provider);
  AudioProviderType providerType() const { return _provider; }

 private:
  AudioSettings MakeSettings() const;

  AudioProviderType _provider = AudioProviderType::Host;
  float _volume = 1;
  bool _loop = false;
  bool _mute = false;
  float _pitch = 1;
  engine::AudioMixerGroup _output;
  bool _bypassEffects = false;
  bool _bypassListenerEffects = false;
  bool _bypassReverbZones = false;
  float _stereoPan = 0;
  float _spatialBlend = 0;
  float _reverbZoneMix = 1;
  float _dopplerLevel = 1;
  float _spread = 0;
  engine::AudioRolloffMode _volumeRolloff = engine::AudioRolloffMode::Logarithmic;
  float _minDistance = 1;
  float _maxDistance = 500;

  std::unique_ptr<AudioProvider> _currentProvider;
  engine::Ref<AudioManagement> _subscribedTo;
  engine::SubscriptionId _pauseId = 0, _unpauseId = 0;
};

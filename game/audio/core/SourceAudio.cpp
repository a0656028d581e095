#include "game/audio/core/SourceAudio.h"

#include <algorithm>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/audio/core/AudioManagement.h"
#include "game/audio/core/HostAudioProvider.h"

LO_REGISTER_COMPONENT(SourceAudio);

void SourceAudio::Fields(engine::FieldVisitor& v) {
  v("_provider", _provider);
  v("_volume", _volume);
  v("_loop", _loop);
  v("_mute", _mute);
  v("_pitch", _pitch);
  v("_output", _output);
  v("_bypassEffects", _bypassEffects);
  v("_bypassListenerEffects", _bypassListenerEffects);
  v("_bypassReverbZones", _bypassReverbZones);
  v("_stereoPan", _stereoPan);
  v("_spatialBlend", _spatialBlend);
  v("_reverbZoneMix", _reverbZoneMix);
  v("_dopplerLevel", _dopplerLevel);
  v("_spread", _spread);
  v("_volumeRolloff", _volumeRolloff);
  v("_minDistance", _minDistance);
  v("_maxDistance", _maxDistance);
}

void SourceAudio::Awake() {
  // Whatever kind is asked for, the source plays through the host provider.
  _currentProvider = std::make_unique<HostAudioProvider>(this);
  RefreshData();
}

void SourceAudio::UseProvider(std::unique_ptr<AudioProvider> provider) {
  if (_currentProvider) {
    _currentProvider->Stop();
    _currentProvider->Dispose();
  }
  _currentProvider = std::move(provider);
  RefreshData();
}

void SourceAudio::OnEnable() {
  AudioManagement* m = AudioManagement::Instance();
  if (!m) return;
  _subscribedTo = m;
  _pauseId = m->OnPause.Subscribe([this] {
    if (_currentProvider) _currentProvider->OnGlobalAudioPaused();
  });
  _unpauseId = m->OnUnpause.Subscribe([this] {
    if (_currentProvider) _currentProvider->OnGlobalAudioUnpaused();
  });
}

void SourceAudio::OnDisable() {
  if (AudioManagement* m = _subscribedTo.Get()) {
    m->OnPause.Unsubscribe(_pauseId);
    m->OnUnpause.Unsubscribe(_unpauseId);
  }
  _subscribedTo.Reset();
}

void SourceAudio::Update() {
  if (_currentProvider) _currentProvider->Update();
}

void SourceAudio::OnDestroy() {
  if (_currentProvider) _currentProvider->Dispose();
}

void SourceAudio::Play(const std::string& key, float time) {
  CurrentKey = key;
  _currentProvider->Play(key, time);
}

void SourceAudio::PlayOneShot(const std::string& key) { _currentProvider->PlayOneShot(key); }

void SourceAudio::Stop() {
  CurrentKey.clear();
  _currentProvider->Stop();
}

void SourceAudio::Pause() { _currentProvider->Pause(); }
void SourceAudio::UnPause() { _currentProvider->UnPause(); }

float SourceAudio::Volume() { return _currentProvider->Volume(); }
void SourceAudio::Volume(float value) {
  _volume = value;
  _currentProvider->Volume(value);
}
bool SourceAudio::Mute() { return _currentProvider->Mute(); }
void SourceAudio::Mute(bool value) {
  _mute = value;
  _currentProvider->Mute(value);
}
bool SourceAudio::Loop() { return _currentProvider->Loop(); }
void SourceAudio::Loop(bool value) {
  _loop = value;
  _currentProvider->Loop(value);
}
float SourceAudio::Pitch() { return _currentProvider->Pitch(); }
void SourceAudio::Pitch(float value) {
  _pitch = std::clamp(value, -0.5f, 3.0f);
  _currentProvider->Pitch(_pitch);
}
float SourceAudio::Time() { return _currentProvider->Time(); }
void SourceAudio::Time(float seconds) { _currentProvider->Time(seconds); }
bool SourceAudio::IsPlaying() { return _currentProvider->IsPlaying(); }

void SourceAudio::SpatialBlend(float blend, float minDistance) {
  _spatialBlend = std::clamp(blend, 0.0f, 1.0f);
  _minDistance = std::max(minDistance, 0.01f);
  RefreshData();
}

SourceAudio::AudioSettings SourceAudio::MakeSettings() const {
  AudioSettings s;
  s.volume = _volume;
  s.loop = _loop;
  s.mute = _mute;
  s.pitch = _pitch;
  s.mixerGroup = _output;
  s.bypassEffects = _bypassEffects;
  s.bypassListenerEffects = _bypassListenerEffects;
  s.bypassReverbZones = _bypassReverbZones;
  s.stereoPan = _stereoPan;
  s.spatialBlend = _spatialBlend;
  s.reverbZoneMix = _reverbZoneMix;
  s.dopplerLevel = _dopplerLevel;
  s.spread = _spread;
  s.volumeRolloff = _volumeRolloff;
  s.minDistance = _minDistance;
  s.maxDistance = _maxDistance;
  return s;
}

void SourceAudio::RefreshData() {
  if (_currentProvider) _currentProvider->RefreshSettings(MakeSettings());
}

void SourceAudio::ClipFinished() {
  AudioManagement::Log("Audio clip finished: " + CurrentKey);
  OnFinished.Raise();
}

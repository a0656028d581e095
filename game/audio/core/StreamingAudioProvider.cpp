#include "game/audio/core/StreamingAudioProvider.h"

#include <cfenv>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Engine.h"
#include "game/audio/core/AudioManagement.h"
#include "game/audio/core/SourceAudio.h"

StreamingAudioProvider::StreamingAudioProvider(SourceAudio* sourceAudio) {
  _sourceAudio = sourceAudio;
  _hostSource = CreateAudioSource(*sourceAudio);
  _hostSource->SetIgnoreListenerPause(true);
}

int StreamingAudioProvider::SecondsToSamples(float seconds, int outputSampleRate) {
  float samples = static_cast<float>(outputSampleRate) * seconds;
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int>(std::nearbyint(samples));
}

int StreamingAudioProvider::OutputRate() const {
  return engine::Engine::Get().GetSubsystem<engine::AudioDevice>().OutputSampleRate();
}

void StreamingAudioProvider::Time(float seconds) {
  if (_hostSource) _hostSource->SetTimeSamples(SecondsToSamples(seconds, OutputRate()));
}

void StreamingAudioProvider::Play(const std::string& key, float time) {
  if (key.empty()) {
    AudioManagement::LogError("key is empty, Source Audio PlaySound: " + _sourceAudio->name());
    return;
  }
  _playRoutine.Stop();
  _playRoutine = _sourceAudio->StartSequence(PlaySequence(key, time));
}

engine::Sequence StreamingAudioProvider::PlaySequence(std::string key, float time) {
  _loadClip = true;
  _clip = nullptr;
  _key = key;
  if (_hostSource) _hostSource->Stop();
  _beginPlaying = false;
  engine::AudioClipPtr got;
  co_await Management().GetClip(key, [&got](engine::AudioClipPtr c) { got = std::move(c); });
  if (!got) {
    ReportMissingClip(key);
    co_return;
  }
  if (!_hostSource) co_return;
  _isPaused = false;
  _clip = got;
  _hostSource->SetClip(got);
  _hostSource->Play();
  _beginPlaying = true;
  _lastTimeSamples = SecondsToSamples(time, OutputRate());
  _hostSource->SetTimeSamples(_lastTimeSamples);
  _loadClip = false;
  AudioManagement::Log("Start play audio: " + key);
}

void StreamingAudioProvider::Stop() {
  if (!_hostSource) return;
  _hostSource->Stop();
  _beginPlaying = false;
  _hostSource->SetTimeSamples(0);
  _lastTimeSamples = 0;
}

void StreamingAudioProvider::Pause() {
  if (_isPaused || !_hostSource) return;
  _isPaused = true;
  _lastTimeSamples = _hostSource->timeSamples();
  _hostSource->Pause();
}

void StreamingAudioProvider::UnPause() {
  if (!_isPaused || !_hostSource) return;
  _isPaused = false;
  _hostSource->UnPause();
  _hostSource->SetTimeSamples(_lastTimeSamples);
}

void StreamingAudioProvider::Update() { DetectEnd(_clip != nullptr, _loadClip, _beginPlaying); }

void StreamingAudioProvider::OnGlobalAudioPaused() {
  if (_isFocus && _beginPlaying && !_isPaused && _hostSource) {
    _lastTimeSamples = _hostSource->timeSamples();
    _hostSource->Pause();
    AudioManagement::Log(_key + "Set Last Time: " + std::to_string(_lastTimeSamples));
  }
  _isFocus = false;
}

void StreamingAudioProvider::OnGlobalAudioUnpaused() {
  if (!_isFocus && _beginPlaying && _lastTimeSamples > 0 && !_isPaused && _hostSource) {
    _hostSource->UnPause();
    _hostSource->SetTimeSamples(_lastTimeSamples);
    AudioManagement::Log(_key + " Play Last Time: " + std::to_string(_lastTimeSamples));
  }
  _isFocus = true;
}

void StreamingAudioProvider::OneShotStarted(const std::string& key) { AudioManagement::Log("Start play audio: " + key); }

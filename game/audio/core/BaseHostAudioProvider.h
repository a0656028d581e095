#pragma once
// Providers that play on an engine audio source of their own: a hidden child
// object named "Source" under the keyed source.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Sequence.h"
#include "game/audio/core/AudioProvider.h"

class SourceAudio;
class AudioManagement;

class BaseHostAudioProvider : public AudioProvider {
 public:
  float Volume() override { return _hostSource ? _hostSource->volume() : 0.0f; }
  void Volume(float v) override {
    if (_hostSource) _hostSource->SetVolume(v);
  }
  bool Mute() override { return _hostSource && _hostSource->mute(); }
  void Mute(bool v) override {
    if (_hostSource) _hostSource->SetMute(v);
  }
  bool Loop() override { return _hostSource && _hostSource->loop(); }
  void Loop(bool v) override {
    if (_hostSource) _hostSource->SetLoop(v);
  }
  float Pitch() override { return _hostSource ? _hostSource->pitch() : 1.0f; }
  void Pitch(float v) override {
    if (_hostSource) _hostSource->SetPitch(v);
  }
  float Time() override { return _hostSource ? _hostSource->time() : 0.0f; }
  void Time(float seconds) override {
    if (_hostSource) _hostSource->SetTime(seconds);
  }
  bool IsPlaying() override { return _hostSource && _hostSource->isPlaying(); }
  void RefreshSettings(const AudioSettings& settings) override;

  engine::AudioSource* hostSource() const { return _hostSource.Get(); }
  // Both back ends play a one-shot the same way: fetch the clip, layer it on the source.
  void PlayOneShot(const std::string& key) override;

 protected:
  engine::Sequence PlayOneShotSequence(std::string key);
  static engine::AudioSource* CreateAudioSource(SourceAudio& source);
  // The running core, or an error that ends the calling sequence.
  static AudioManagement& Management();
  // "Audio Management not found clip at key: ..." through the core's error channel.
  void ReportMissingClip(const std::string& key) const;
  // End detection shared by both providers: a clip started by Play has stopped by itself.
  void DetectEnd(bool clipSet, bool loading, bool& beginPlaying);
  // Called once a one-shot has started playing.
  virtual void OneShotStarted(const std::string& key) {}

  engine::SequenceHandle _playRoutine;

  SourceAudio* _sourceAudio = nullptr;
  engine::Ref<engine::AudioSource> _hostSource;
};

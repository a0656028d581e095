#pragma once
// The provider the game plays through: the engine source follows the
// listener's global pause, and a global pause remembers the position.
#include "game/audio/core/BaseHostAudioProvider.h"

class HostAudioProvider : public BaseHostAudioProvider {
 public:
  explicit HostAudioProvider(SourceAudio* sourceAudio);

  void Play(const std::string& key, float time) override;
  void Stop() override;
  void Pause() override;
  void UnPause() override;
  void OnGlobalAudioPaused() override;
  void OnGlobalAudioUnpaused() override;
  void Update() override;

  // For tests.
  bool beginPlaying() const { return _beginPlaying; }
  bool loadClip() const { return _loadClip; }
  float lastTime() const { return _lastTime; }

 private:
  engine::Sequence PlaySequence(std::string key, float time);

  engine::AudioClipPtr _clip;
  bool _loadClip = false;
  bool _beginPlaying = false;
  bool _isFocus = true;
  float _lastTime = 0;
};

#pragma once
// A second back end: it ignores the listener's global pause and pauses itself,
// keeping its position in output samples.
#include "game/audio/core/BaseHostAudioProvider.h"

class StreamingAudioProvider : public BaseHostAudioProvider {
 public:
  explicit StreamingAudioProvider(SourceAudio* sourceAudio);

  // Seconds to output samples: rate x seconds in single precision, rounded to
  // the nearest whole sample, halves to the even neighbour.
  static int SecondsToSamples(float seconds, int outputSampleRate);

  void Time(float seconds) override;
  using BaseHostAudioProvider::Time;
  void Play(const std::string& key, float time) override;
  void Stop() override;
  void Pause() override;
  void UnPause() override;
  void OnGlobalAudioPaused() override;
  void OnGlobalAudioUnpaused() override;
  void Update() override;

  bool isPaused() const { return _isPaused; }
  int lastTimeSamples() const { return _lastTimeSamples; }

 protected:
  void OneShotStarted(const std::string& key) override;

 private:
  int OutputRate() const;
  engine::Sequence PlaySequence(std::string key, float time);

  engine::AudioClipPtr _clip;
  bool _isFocus = true;
  bool _loadClip = false;
  bool _beginPlaying = false;
  int _lastTimeSamples = 0;
  std::string _key;
  bool _isPaused = false;
};

/*
 * Defines the interface through which a keyed source drives its playback back end, whichever one
 * it uses. Playback and property calls must be implemented, while the global pause hooks, Update
 * and Dispose default to doing nothing.
 */
#pragma once
// A playback back end of a keyed source (SourceAudio).
#include <string>

#include "game/audio/core/AudioSettings.h"

class AudioProvider {
 public:
  virtual ~AudioProvider() = default;
  virtual float Volume() = 0;
  virtual void Volume(float value) = 0;
  virtual bool Mute() = 0;
  virtual void Mute(bool value) = 0;
  virtual bool Loop() = 0;
  virtual void Loop(bool value) = 0;
  virtual float Pitch() = 0;
  virtual void Pitch(float value) = 0;
  // Seconds into the clip.
  virtual float Time() = 0;
  virtual void Time(float seconds) = 0;
  virtual bool IsPlaying() = 0;
  // Starts the keyed sound at the given offset in seconds.
  virtual void Play(const std::string& key, float time) = 0;
  virtual void PlayOneShot(const std::string& key) = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void UnPause() = 0;
  virtual void OnGlobalAudioUnpaused() {}
  virtual void OnGlobalAudioPaused() {}
  // Once per frame, from the owner's Update.
  virtual void Update() {}
  virtual void Dispose() {}
  // Applies the four settings common to all back ends through the virtual setters. An override
  // should call this version too, or those four are not applied.
  virtual void RefreshSettings(const AudioSettings& settings) {
    Volume(settings.volume);
    Loop(settings.loop);
    Pitch(settings.pitch);
    Mute(settings.mute);
  }
};

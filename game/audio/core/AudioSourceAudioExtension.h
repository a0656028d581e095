#pragma once
// Play helpers for a sound picked in data, and the settings-to-engine-source copy.
#include "engine/audio/AudioSource.h"
#include "game/audio/core/AudioDataProperty.h"
#include "game/audio/core/AudioSettings.h"

class SourceAudio;

class AudioSourceAudioExtension {
 public:
  static void Play(SourceAudio& source, const AudioDataProperty& property);
  static void PlayOneShot(SourceAudio& source, const AudioDataProperty& property);
  // Output group, bypass switches, pan, blend, reverb mix, Doppler, spread,
  // rolloff and distances, in that order.
  static void SetData(engine::AudioSource& source, const AudioSettings& settings);
};

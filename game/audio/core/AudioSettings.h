/*
 * Groups playback values with defaults for full volume, normal pitch and no looping.
 */
#pragma once
// The settings a keyed source hands to its provider (SourceAudio::AudioSettings).
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

struct AudioSettings {
  float volume = 1;
  bool loop = false;
  bool mute = false;
  float pitch = 1;
  // From here down the values reach the engine source through AudioSourceAudioExtension::SetData;
  // the four above go through the provider's own setters.
  engine::AudioMixerGroup mixerGroup;
  bool bypassEffects = false;
  bool bypassListenerEffects = false;
  bool bypassReverbZones = false;
  float stereoPan = 0;
  float spatialBlend = 0;
  float reverbZoneMix = 1;
  float dopplerLevel = 1;
  float spread = 0;
  engine::AudioRolloffMode volumeRolloff = engine::AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
};

/*
 * Converts a linear slider level to decibels and writes it to the named parameter of the mixer,
 * logging an error if either is absent.
 */
#include "game/audio/core/AudioMixerVolume.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"

LO_REGISTER_COMPONENT(AudioMixerVolume);

float AudioMixerVolume::LevelToDecibels(float level) {
  if (!std::isfinite(level)) level = 0.0001f;
  // The lower bound keeps log10 away from zero; a level of 0.1 gives -20 dB.
  return 20.0f * std::log10(std::clamp(level, 0.0001f, 1.0f));
}

void AudioMixerVolume::SetVolume(float level) {
  if (!_audioMixer) {
    engine::Log::Error("Audio", "AudioMixerVolume on '" + name() + "' has no mixer");
    return;
  }
  if (!_audioMixer->SetFloat(_volumeParametr, LevelToDecibels(level)))
    engine::Log::Error("Audio", "mixer '" + _audioMixer->name() + "' exposes no parameter '" + _volumeParametr + "'");
}

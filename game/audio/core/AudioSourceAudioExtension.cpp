/*
 * Forwards sounds picked in scene data to a keyed source by their key alone, and copies settings
 * to an engine source.
 */
#include "game/audio/core/AudioSourceAudioExtension.h"

#include "game/audio/core/SourceAudio.h"

void AudioSourceAudioExtension::Play(SourceAudio& source, const AudioDataProperty& property) {
  source.Play(property.Key(), 0);
}

void AudioSourceAudioExtension::PlayOneShot(SourceAudio& source, const AudioDataProperty& property) {
  // Goes straight to the provider, without passing through SourceAudio::Play.
  source.provider()->PlayOneShot(property.Key());
}

// Volume, loop, mute and pitch are left out because AudioProvider::RefreshSettings sets them.
void AudioSourceAudioExtension::SetData(engine::AudioSource& s, const AudioSettings& a) {
  s.SetOutputAudioMixerGroup(a.mixerGroup);
  s.bypassEffects = a.bypassEffects;
  s.bypassListenerEffects = a.bypassListenerEffects;
  s.bypassReverbZones = a.bypassReverbZones;
  s.stereoPan = a.stereoPan;
  s.spatialBlend = a.spatialBlend;
  s.reverbZoneMix = a.reverbZoneMix;
  s.dopplerLevel = a.dopplerLevel;
  s.spread = a.spread;
  s.rolloffMode = a.volumeRolloff;
  s.minDistance = a.minDistance;
  s.maxDistance = a.maxDistance;
}

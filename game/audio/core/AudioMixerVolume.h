#pragma once
// Sets one exposed mixer parameter from a linear level (for a slider).
#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

class AudioMixerVolume : public engine::Component {
  LO_COMPONENT(AudioMixerVolume)
 public:
  void Fields(engine::FieldVisitor& v) override {
    v("_volumeParametr", _volumeParametr);
    v("_audioMixer", _audioMixer);
  }
  // Level clamped to 0.0001..1, set as 20 x log10(level) dB (1 -> 0 dB, 0 -> -80 dB).
  void SetVolume(float level);
  static float LevelToDecibels(float level);

  std::string _volumeParametr;
  std::shared_ptr<engine::AudioMixer> _audioMixer;
};

#pragma once
// An engine with a mono loopback audio device at a given rate and an empty
// scene: what the mixer renders can be captured and compared sample by sample.
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Engine.h"

namespace engine::fixtures {

struct LoopbackAudio {
  explicit LoopbackAudio(int rate, const char* sceneName = "audio") {
    OpenDevice(rate);
    scene = engine.CreateEmptyScene(sceneName);
  }

  // A device made afresh (also what a lost output reopened looks like): the
  // old one goes, with every buffer and voice it held.
  void OpenDevice(int rate) {
    AudioDeviceSettings s;
    s.output = AudioOutput::Loopback;
    s.sampleRate = rate;
    s.channels = 1;
    engine.SetSubsystem(std::make_unique<AudioDevice>(s));
    device = engine.FindSubsystem<AudioDevice>();
  }

  Engine engine;
  AudioDevice* device = nullptr;
  Scene* scene = nullptr;
};

}  // namespace engine::fixtures

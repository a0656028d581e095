#pragma once
// A small audio fixture: an engine on the loopback output (mono, 44.1 kHz,
// rendered by frame time), a clip database made in code, the audio core, and
// helpers to make keyed sources and step frames on a fixed time step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "game/audio/AudioManager.h"
#include "game/audio/core/AudioConfiguration.h"
#include "game/audio/core/AudioManagement.h"
#include "game/audio/core/SourceAudio.h"

namespace audiotest {

constexpr int RATE = 44100;
constexpr float DT = 1.0f / 60.0f;

// Seeded noise: every stretch is unlike any other, so it can be found in the output.
inline engine::AudioClipPtr Noise(const std::string& name, float seconds, uint32_t seed = 1, float amp = 0.5f) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * RATE));
  for (auto& x : s) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<int16_t>((static_cast<int>(seed >> 16) - 32768) * amp);
  }
  return std::make_shared<engine::AudioClip>(name, std::move(s), 1, RATE);
}

inline AudioData Entry(const std::string& key, engine::AudioClipPtr clip, bool preload = true, std::string name = "*") {
  AudioData d;
  d.Key = key;
  d.Clip = std::move(clip);
  d.FolderPath = "audio/test";
  d.Name = name == "*" ? key + ".wav" : name;
  d.Preload = preload;
  return d;
}

struct AudioScene : ::testing::Test {
  engine::LogCapture log;
  engine::Engine engine;
  engine::AudioDevice* device = nullptr;
  engine::Scene* scene = nullptr;
  engine::AudioClipPtr shortClip = Noise("short", 0.1f, 2), longClip = Noise("long", 3.0f, 3),
                       otherClip = Noise("other", 3.0f, 4);

  explicit AudioScene(int outputRate = RATE) {
    engine::Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    engine::Random::Seed(7);
    engine::AudioDeviceSettings s;
    s.output = engine::AudioOutput::Loopback;
    s.sampleRate = outputRate;
    s.channels = 1;
    engine.SetSubsystem(std::make_unique<engine::AudioDevice>(s));
    device = engine.FindSubsystem<engine::AudioDevice>();
    scene = engine.CreateEmptyScene("audio");
    AudioManager::ResetIndexSourceEffect();
  }
  ~AudioScene() override {
    AudioConfiguration::SetInstance(nullptr);
    engine::Log::SetQuiet(false);
  }

  // The core over a database of the given entries.
  AudioManagement& StartCore(std::vector<AudioData> items) {
    auto db = std::make_shared<AudioDatabase>();
    db->Items() = std::move(items);
    auto cfg = std::make_shared<AudioConfiguration>();
    cfg->SetDatabase(db);
    AudioConfiguration::SetInstance(cfg);
    AudioManagement::Init();
    return *AudioManagement::Instance();
  }
  AudioManagement& StartDefaultCore() {
    return StartCore(
        {Entry("Short", shortClip), Entry("Long", longClip), Entry("Other", otherClip), Entry("NoClip", nullptr)});
  }

  SourceAudio* Source(const std::string& name = "source") {
    return scene->CreateObject(name)->AddComponent<SourceAudio>();
  }
  void Step(int n = 1, float dt = DT) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  bool Logged(const std::string& fragment) const {
    for (auto& l : log.Lines())
      if (l.text.find(fragment) != std::string::npos) return true;
    return false;
  }
};

}  // namespace audiotest

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Engine.h"
#include "tests/engine/audio/LoopbackFixture.h"

using namespace engine;

namespace {
constexpr int RATE = 44100;
constexpr float DT = 1.0f / 60.0f;  // 735 output frames per frame

// Noise with a fixed seed: no two stretches look alike, so finding it in the
// output also finds where it is.
AudioClipPtr Noise(float seconds, float amplitude = 0.5f, uint32_t seed = 1) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * RATE));
  for (auto &x : s) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<int16_t>((static_cast<int>(seed >> 16) - 32768) * amplitude);
  }
  return std::make_shared<AudioClip>("noise", std::move(s), 1, RATE);
}

double Rms(const std::vector<float> &v, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, v.size());
  if (to <= from) return 0;
  for (size_t i = from; i < to; ++i) sum += double(v[i]) * v[i];
  return std::sqrt(sum / double(to - from));
}

struct AudioSourceTest : ::testing::Test, engine::fixtures::LoopbackAudio {
  AudioSourceTest() : LoopbackAudio(RATE) {}
  AudioSource *Source(AudioClipPtr clip, const char *name = "source") {
    auto *src = scene->CreateObject(name)->AddComponent<AudioSource>();
    src->SetClip(std::move(clip));
    return src;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(DT);
  }
  // Largest difference between the output from `at` on and the clip's samples
  // times `gain`.
  static double Mismatch(const std::vector<float> &out, size_t at, const AudioClip &clip, size_t from, size_t n,
                         float gain) {
    double worst = 0;
    for (size_t i = 0; i < n; ++i)
      worst = std::max(worst, std::abs(out.at(at + i) - gain * clip.data().at(from + i) / 32768.0));
    return worst;
  }
};
}  // namespace

TEST_F(AudioSourceTest, LoopbackOutputHoldsTheClipsSamplesAtTheSourceGain) {
  ASSERT_TRUE(device->HasContext());
  auto clip = Noise(0.5f);
  auto *src = Source(clip);
  src->SetVolume(0.5f);
  device->StartCapture();
  src->Play();
  Step(10);
  auto out = device->TakeCapture();
  ASSERT_EQ(out.size(), 7350u);
  // Skip the first few samples, where the mixer may ramp in.
  EXPECT_LT(Mismatch(out, 64, *clip, 64, 7000, 0.5f), 1e-3);
  EXPECT_NEAR(src->time(), 7350.0 / RATE, 1e-3);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioSourceTest, ClipEndsUnlessLoopedAndTheListenerScalesEverything) {
  auto clip = Noise(0.1f);  // 6 frames long
  auto *once = Source(clip, "once");
  auto *looped = Source(clip, "looped");
  looped->SetLoop(true);
  once->Play();
  looped->Play();
  Step(12);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_EQ(once->time(), 0.0f) << "a finished clip is back at its start";
  EXPECT_TRUE(looped->isPlaying());
  // 12 frames = 0.2 s into a 0.1 s loop: it wrapped twice.
  EXPECT_NEAR(looped->time(), 0.0f, 2.0 / 60);

  device->StartCapture();
  Step(6);
  double full = Rms(device->TakeCapture(), 0, 99999);
  AudioListener::SetVolume(0.25f);
  Step(1);  // a gain change ramps in over one frame's mix
  device->StartCapture();
  Step(6);
  double quarter = Rms(device->TakeCapture(), 0, 99999);
  EXPECT_NEAR(quarter / full, 0.25, 0.01);
  AudioListener::SetVolume(7.0f);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, PauseFreezesTheClipAndTheGlobalPauseHoldsAllButTheExempt) {
  auto *music = Source(Noise(2.0f), "music");
  auto *exempt = Source(Noise(2.0f, 0.5f, 7), "exempt");
  exempt->SetIgnoreListenerPause(true);
  music->Play();
  Step(6);
  float t = music->time();
  music->Pause();
  EXPECT_FALSE(music->isPlaying()) << "a paused source does not play";
  device->StartCapture();
  Step(6);
  EXPECT_EQ(Rms(device->TakeCapture(), 0, 99999), 0.0) << "paused: silence";
  EXPECT_EQ(music->time(), t);
  music->UnPause();
  Step(6);
  EXPECT_NEAR(music->time(), t + 0.1f, 1e-3);

  exempt->Play();
  AudioListener::SetPause(true);
  float held = music->time();
  device->StartCapture();
  Step(6);
  auto out = device->TakeCapture();
  EXPECT_TRUE(music->isPlaying()) << "the global pause holds a source, it does not stop it";
  EXPECT_EQ(music->time(), held);
  EXPECT_NEAR(exempt->time(), 0.1f, 1e-3);
  EXPECT_GT(Rms(out, 0, out.size()), 0.1) << "the exempt source is heard";

  // Started during the global pause: it waits for the end of the pause.
  auto *late = Source(Noise(1.0f), "late");
  late->Play();
  Step(3);
  EXPECT_EQ(late->time(), 0.0f);
  AudioListener::SetPause(false);
  Step(6);
  EXPECT_NEAR(music->time(), held + 0.1f, 1e-3);
  EXPECT_NEAR(late->time(), 0.1f, 1e-3);
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheClipAndStopEndsBoth) {
  auto clip = Noise(1.0f, 0.25f, 3);
  auto shot = Noise(0.05f, 0.25f, 9);
  auto *src = Source(clip);
  src->Play();
  Step(3);
  float t = src->time();
  src->PlayOneShot(shot);
  Step(1);
  EXPECT_NEAR(src->time(), t + DT, 1e-3) << "the one-shot leaves the clip running";
  Step(5);
  EXPECT_TRUE(src->isPlaying());
  // Only a one-shot: playing until it ends.
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  src->PlayOneShot(shot);
  EXPECT_TRUE(src->isPlaying());
  Step(5);
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  src->PlayOneShot(shot);
  src->Stop();
  device->StartCapture();
  Step(2);
  EXPECT_EQ(Rms(device->TakeCapture(), 0, 99999), 0.0);
}

TEST_F(AudioSourceTest, StartTimesInSecondsAndInOutputSamples) {
  auto clip = Noise(4.0f);
  auto *src = Source(clip);
  src->SetTime(2.5f);
  src->Play();
  EXPECT_NEAR(src->time(), 2.5f, 1e-4);
  EXPECT_EQ(src->timeSamples(), 110250);
  device->StartCapture();
  Step(2);
  auto out = device->TakeCapture();
  EXPECT_LT(Mismatch(out, 64, *clip, 110250 + 64, 1000, 1.0f), 1e-3) << "the output starts 2.5 s into the clip";
  src->SetTimeSamples(44100);
  EXPECT_NEAR(src->time(), 1.0f, 1e-4);
}

TEST_F(AudioSourceTest, MixerGroupsMuteAndVolumeShapeTheGain) {
  auto mixer = AudioMixer::FromJson(
      "M", Json::parse(R"({"groups":[{"name":"Master"},{"name":"Fx","parent":"Master"}],"exposed":{"FxVolume":"Fx"}})"),
      "M");
  auto clip = Noise(2.0f);
  auto *src = Source(clip);
  src->SetOutputAudioMixerGroup({mixer, 1});
  src->Play();
  device->StartCapture();
  Step(3);
  double base = Rms(device->TakeCapture(), 100, 99999);
  struct Case {
    float db;
    float volume;
    bool mute;
    double ratio;
  };
  for (Case c : {Case{-6.0206f, 1, false, 0.5}, Case{0, 0.3f, false, 0.3}, Case{-80, 1, false, 0}, Case{0, 1, true, 0},
                 Case{0, 1.5f, false, 1.0}}) {
    SCOPED_TRACE(testing::Message() << c.db << " dB, volume " << c.volume << (c.mute ? ", muted" : ""));
    mixer->SetFloat("FxVolume", c.db);
    src->SetVolume(c.volume);
    src->SetMute(c.mute);
    Step(1);  // the mixer change reaches the voice at the end of a frame
    device->StartCapture();
    Step(3);
    EXPECT_NEAR(Rms(device->TakeCapture(), 100, 99999) / base, c.ratio, 0.01);
  }
}

TEST_F(AudioSourceTest, OutputSamplesCountAtTheDevicesRate) {
  // A 44.1 kHz clip on a 48 kHz output: 2.5 s is 120000 output samples.
  engine.SetSubsystem(std::unique_ptr<AudioDevice>());  // the old device goes first
  AudioDeviceSettings s;
  s.output = AudioOutput::Loopback;
  s.sampleRate = 48000;
  engine.SetSubsystem(std::make_unique<AudioDevice>(s));
  device = engine.FindSubsystem<AudioDevice>();
  auto *src = Source(Noise(4.0f));
  src->SetTimeSamples(120000);
  EXPECT_NEAR(src->time(), 2.5f, 1e-5);
  src->Play();
  EXPECT_EQ(src->timeSamples(), 120000);
}

// Settings reach the voice only when they change: one changed after a long
// quiet stretch must still be heard, and the ones it depends on with it.
TEST_F(AudioSourceTest, SettingsChangedAfterQuietFramesReachTheVoice) {
  auto clip = Noise(8.0f);  // long enough not to wrap
  auto *src = Source(clip);
  src->SetLoop(true);
  src->spatialBlend = 1;
  src->transform().SetPosition({0, 0, -1});  // one reference distance ahead of the listener
  src->Play();
  auto heard = [&] {
    Step(1);  // a gain change ramps in over one frame's mix
    device->StartCapture();
    Step(3);
    return Rms(device->TakeCapture(), 100, 99999);
  };
  const double base = heard();
  ASSERT_GT(base, 0.05);
  struct Case {
    const char *what;
    std::function<void()> change;
    double ratio;
  };
  const Case cases[] = {
      {"moved ten times as far", [&] { src->transform().SetPosition({0, 0, -10}); }, 0.1},
      {"reference distance as far", [&] { src->minDistance = 10; }, 1.0},
      {"reference distance back, inaudible beyond 5 m", [&] {
         src->minDistance = 1;
         src->maxDistance = 5;
         src->rolloffMode = AudioRolloffMode::Linear;
       },
       device->sourceDistanceModel() ? 0.0 : 0.2},
      {"played flat again", [&] { src->spatialBlend = 0; }, 1.0},
      {"quieter by the volume", [&] { src->SetVolume(0.4f); }, 0.4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Step(30);  // nothing changes for a while
    c.change();
    EXPECT_NEAR(heard() / base, c.ratio, 0.03);  // stretches of noise differ by about 1%
  }
  // A pitch change after a quiet stretch: the clip runs at twice the speed.
  Step(30);
  src->SetPitch(2);
  Step(1);
  const float t0 = src->time();
  Step(30);
  EXPECT_NEAR(src->time() - t0, 1.0f, 0.02f);
}

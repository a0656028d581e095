// Long music streams through a short buffer queue: what the loopback device
// renders must be the decoded track sample for sample, across buffer joins, the
// loop point, seeks, stops and restarts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioStream.h"
#include "engine/scene/Engine.h"
#include "tests/engine/audio/LoopbackFixture.h"

using namespace engine;

namespace {
constexpr int RATE = 22050;  // the music's rate, so the output is its samples unresampled
constexpr float DT = 1.0f / 60.0f;

struct AudioStreamTest : ::testing::Test, engine::fixtures::LoopbackAudio {
  AudioClipPtr music;
  std::vector<int16_t> pcm;  // the whole track, decoded at once
  AudioStreamTest() : LoopbackAudio(RATE, "stream") {
    music = AudioClip::Load("audio/clips/BG1.ogg");
    pcm = music->DecodeAll();
  }
  AudioSource *Source() {
    auto *src = scene->CreateObject("music")->AddComponent<AudioSource>();
    src->SetClip(music);
    return src;
  }
  std::vector<float> Capture(float seconds) {
    device->StartCapture();
    for (int i = 0, n = static_cast<int>(std::lround(seconds / DT)); i < n; ++i) engine.Frame(DT);
    return device->TakeCapture();
  }
  // Largest difference between out[at..at+n) and the track from clip frame
  // `from` on, wrapping at its end as a loop does.
  double Mismatch(const std::vector<float> &out, size_t at, int64_t from, size_t n) const {
    double worst = 0;
    for (size_t i = 0; i < n; ++i) {
      float want = pcm.at(static_cast<size_t>((from + static_cast<int64_t>(i)) % music->samples())) / 32768.0f;
      worst = std::max(worst, static_cast<double>(std::abs(out.at(at + i) - want)));
    }
    return worst;
  }
};
}  // namespace

TEST_F(AudioStreamTest, LongOggIsStreamedShortOneDecodedWhole) {
  ASSERT_TRUE(device->HasContext());
  EXPECT_TRUE(music->streamed());
  EXPECT_TRUE(music->data().empty()) << "no PCM copy of a streamed track";
  EXPECT_EQ(static_cast<int64_t>(pcm.size()), music->samples()) << "the length read up front is the decoded one";
  EXPECT_GT(music->length(), AudioClip::STREAM_SECONDS);
  auto knock = AudioClip::Load("audio/clips/Knock.ogg");
  EXPECT_FALSE(knock->streamed());
  EXPECT_FALSE(knock->data().empty());
}

TEST_F(AudioStreamTest, PlaysTheTrackAcrossBufferJoinsAndLoopsWithoutAGap) {
  auto *src = Source();
  src->SetLoop(true);
  // From the start: several buffers' worth, every join exact.
  src->Play();
  auto out = Capture(2.0f);
  ASSERT_EQ(out.size(), static_cast<size_t>(2 * RATE));
  EXPECT_LT(Mismatch(out, 64, 64, out.size() - 64), 1e-4);
  // Across the loop point: the end of the track runs straight into its start.
  const int64_t from = music->samples() - RATE;
  src->SetTimeSamples(static_cast<int>(from));
  EXPECT_NEAR(src->time(), static_cast<double>(from) / RATE, 1e-3);
  out = Capture(3.0f);
  EXPECT_LT(Mismatch(out, 64, from + 64, out.size() - 64), 1e-4);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 2.0, 0.02) << "the position wraps with the loop";
}

TEST_F(AudioStreamTest, WithoutLoopTheTrackEndsAndStopAndRestartBeginAgain) {
  auto *src = Source();
  src->SetTime(music->length() - 0.5f);
  src->Play();
  auto out = Capture(1.5f);
  const size_t tail = static_cast<size_t>(music->samples() - static_cast<int64_t>(std::lround((music->length() - 0.5f) * RATE)));
  EXPECT_LT(Mismatch(out, 64, music->samples() - static_cast<int64_t>(tail) + 64, tail - 64), 1e-4);
  for (size_t i = tail + 8; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_FALSE(src->isPlaying());

  // Stop halfway: silence, then Play starts from the top again.
  src->Play();
  Capture(0.7f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  out = Capture(0.5f);
  for (size_t i = 64; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
  src->Play();
  out = Capture(1.0f);
  EXPECT_LT(Mismatch(out, 64, 64, out.size() - 64), 1e-4);

  // A pause holds the position; unpausing goes on from it.
  src->Pause();
  float held = src->time();
  Capture(1.5f);
  EXPECT_FLOAT_EQ(src->time(), held);
  EXPECT_FALSE(src->isPlaying());
  src->UnPause();
  out = Capture(1.5f);
  EXPECT_LT(Mismatch(out, 64, std::lround(held * RATE) + 64, out.size() - 64), 1e-4);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioStreamTest, AVoiceThatRanDryWhileTheGameStalledGoesOn) {
  auto *src = Source();
  src->SetLoop(true);
  src->Play();
  engine.Frame(DT);
  // The output goes on for two seconds without a frame (a long load): the
  // queue of about a second plays out.
  std::vector<float> stalled;
  device->RenderSamples(2 * RATE, stalled);
  EXPECT_EQ(stalled.back(), 0.0f);
  EXPECT_TRUE(src->isPlaying()) << "more of the track was to come";
  engine.Frame(DT);  // refills and starts the voice again
  auto out = Capture(0.5f);
  double level = 0;
  for (float x : out) level = std::max(level, static_cast<double>(std::abs(x)));
  EXPECT_GT(level, 0.01);
  EXPECT_GT(src->time(), 1.0f);
}

TEST_F(AudioStreamTest, AnEffectsPcmIsDroppedOnceUploadedAndDecodedAgainForANewDevice) {
  auto knock = AudioClip::Load("audio/clips/Knock.ogg");
  const std::vector<int16_t> ref = knock->data();
  ASSERT_FALSE(ref.empty());
  auto *first = scene->CreateObject("knock")->AddComponent<AudioSource>();
  first->SetClip(knock);
  first->Play();
  EXPECT_TRUE(knock->data().empty()) << "OpenAL holds the samples; no CPU copy";
  EXPECT_EQ(knock->samples(), static_cast<int64_t>(ref.size()));
  // A device made afresh (a lost output reopened) uploads it again.
  OpenDevice(knock->frequency());
  auto *second = scene->CreateObject("again")->AddComponent<AudioSource>();
  second->SetClip(knock);
  second->Play();
  device->StartCapture();
  for (int i = 0; i < 30; ++i) engine.Frame(DT);
  auto out = device->TakeCapture();
  double worst = 0;
  for (size_t i = 64; i < std::min(out.size(), ref.size()); ++i)
    worst = std::max(worst, static_cast<double>(std::abs(out[i] - ref[i] / 32768.0f)));
  EXPECT_LT(worst, 1e-4);
}

// The next buffers are decoded ahead on a worker where there are threads. A
// worker that is always late (the frame decodes), one that is always done
// (blocks decoded ahead with the loop setting of their time) and the real race
// must all give what the frame alone gave, through loop switches, seeks, stops
// and a source destroyed or a device lost with a decode in flight.
TEST_F(AudioStreamTest, DecodedAheadOrInTheFrameTheOutputIsTheSame) {
  struct ResetMode {
    ~ResetMode() { AudioStream::SetDecodeAhead(AudioStream::DecodeAhead::Worker); }
  } reset;
  const int64_t nearEnd = music->samples() - RATE * 3 / 2;
  auto script = [&] {
    std::vector<std::vector<float>> outs;
    // Looping when the blocks past the wrap were decoded, then no longer: it
    // stops at the clip's end.
    auto *src = Source();
    src->SetLoop(true);
    src->SetTimeSamples(static_cast<int>(nearEnd));
    src->Play();
    outs.push_back(Capture(0.3f));
    src->SetLoop(false);
    outs.push_back(Capture(1.5f));
    // Not looping when the clip's end was decoded, then looping: it runs on
    // into the start.
    src->SetTimeSamples(static_cast<int>(nearEnd));
    src->Play();
    outs.push_back(Capture(0.3f));
    src->SetLoop(true);
    outs.push_back(Capture(2.0f));
    // A seek and a stop and start with blocks decoded ahead.
    src->SetTimeSamples(RATE * 5);
    outs.push_back(Capture(0.6f));
    src->Stop();
    src->Play();
    outs.push_back(Capture(0.6f));
    // Destroyed, and a device lost, right after a refill asked for more.
    SceneObject::Destroy(&src->gameObject());
    engine.Frame(DT);
    auto *other = Source();
    other->Play();
    outs.push_back(Capture(0.3f));
    OpenDevice(RATE);
    SceneObject::Destroy(&other->gameObject());
    engine.Frame(DT);
    auto *third = Source();
    third->Play();
    outs.push_back(Capture(0.6f));
    SceneObject::Destroy(&third->gameObject());
    engine.Frame(DT);
    return outs;
  };
  AudioStream::SetDecodeAhead(AudioStream::DecodeAhead::InFrame);
  const auto inFrame = script();
  ASSERT_EQ(inFrame.size(), 8u);
  // What the frame alone gives is the track: stopped at the end, then wrapped.
  const auto &stopped = inFrame[1];
  const size_t left = static_cast<size_t>(RATE * 3 / 2 - RATE * 3 / 10);
  EXPECT_LT(Mismatch(stopped, 64, nearEnd + RATE * 3 / 10 + 64, left - 64), 1e-4);
  for (size_t i = left + 8; i < stopped.size(); ++i) ASSERT_EQ(stopped[i], 0.0f) << i;
  EXPECT_LT(Mismatch(inFrame[3], 64, nearEnd + RATE * 3 / 10 + 64, inFrame[3].size() - 64), 1e-4);

  for (auto mode : {AudioStream::DecodeAhead::Prompt, AudioStream::DecodeAhead::Worker}) {
    AudioStream::SetDecodeAhead(mode);
    const auto outs = script();
    ASSERT_EQ(outs.size(), inFrame.size());
    for (size_t i = 0; i < outs.size(); ++i)
      EXPECT_EQ(outs[i], inFrame[i]) << "part " << i << (mode == AudioStream::DecodeAhead::Prompt ? " decoded ahead" : " raced");
  }
}

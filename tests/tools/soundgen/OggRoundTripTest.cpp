// The generator's Ogg Vorbis writer against the game's decoder: what the
// game plays back is the sound that was synthesised, at its rate and to the
// sample in length (loops stay in step), with only the codec's small error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"
#include "tools/soundgen/Dsp.h"

namespace fs = std::filesystem;
using soundgen::Buffer;

namespace {

// A knock-like burst: a few decaying resonances over filtered noise.
Buffer Burst(int rate, double seconds) {
  soundgen::Rng rng(5);
  Buffer b(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / rate, env = std::exp(-t * 9.0);
    double tone = 0.5 * std::sin(2 * soundgen::PI * 180 * t) + 0.25 * std::sin(2 * soundgen::PI * 410 * t);
    b[i] = static_cast<float>(env * (tone + 0.15 * rng.Noise()));
  }
  return b;
}

// A loop of whole cycles of two notes, as the music is made.
Buffer Loop(int rate, double seconds) {
  Buffer b(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    b[i] = static_cast<float>(0.3 * std::sin(2 * soundgen::PI * 110 * t) + 0.2 * std::sin(2 * soundgen::PI * 165 * t));
  }
  return b;
}

double SignalToErrorDb(const Buffer& in, const engine::AudioClip& out) {
  double signal = 0, error = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    double d = out.data()[i] / 32768.0;
    signal += double(in[i]) * in[i];
    error += (d - in[i]) * (d - in[i]);
  }
  return 10 * std::log10(signal / std::max(error, 1e-20));
}

TEST(OggRoundTrip, DecodedSoundHasTheSameRateLengthAndShape) {
  struct Case {
    const char* what;
    Buffer samples;
    int rate;
    // The codec rebuilds noise as noise of the same colour and level, not the
    // same waveform, so noisy sounds keep less of it sample for sample; a
    // sound shifted by part of a codec block or at another rate keeps none.
    double minSignalToErrorDb;
  };
  const Case cases[] = {
      {"an effect at the effect rate", Burst(44100, 1.3), 44100, 12},
      {"a music loop at the music rate", Loop(22050, 4.0), 22050, 20},
      {"a length that fills no codec block", Burst(44100, 0.2371), 44100, 12},
  };
  const fs::path dir = fs::temp_directory_path() / ("lo-ogg-roundtrip-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "sound.ogg";
    soundgen::WriteOgg(file.string(), c.samples, c.rate, 0.3f);
    // Through the asset path the game uses: a whole-file read, then the decoder.
    const auto roots = engine::Assets::Roots();
    engine::Assets::AddRootFront(dir.string());
    auto clip = engine::AudioClip::Decode(engine::Assets::ReadBytes("sound.ogg"), file.string());
    engine::Assets::SetRoots(roots);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), c.rate);
    ASSERT_EQ(clip->samples(), static_cast<int64_t>(c.samples.size()));
    EXPECT_GT(SignalToErrorDb(c.samples, *clip), c.minSignalToErrorDb);
    // Anything a second long or more is much smaller than its 16-bit WAV (the
    // codec's own headers make blips no smaller: those stay WAV).
    if (c.samples.size() >= static_cast<size_t>(c.rate)) EXPECT_LT(fs::file_size(file), c.samples.size() * 2 / 4);
  }
  fs::remove_all(dir);
}

}  // namespace

/*
 * Checks that sound bytes decode to 16-bit samples, that bad input is refused with a message
 * naming the file and the problem, that requests fetch file URIs, and that mixer gains combine up
 * the group tree. The WAV cases build their bytes in memory, while the Ogg and MP3 cases read
 * fixtures stored beside this source. Decoding and mixer errors arrive as exceptions, whereas a
 * request keeps its error to be read once it is done.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipRequest.h"
#include "engine/audio/AudioMixer.h"

using namespace engine;

namespace {
// The path comes from __FILE__, so the source tree must still be where it was compiled when the
// tests run.
std::filesystem::path Fixture(const char *name) {
  return std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
}

std::vector<unsigned char> ReadFile(const std::filesystem::path &p) {
  // Binary mode keeps newline translation from altering the sound data. A file that cannot be
  // opened gives an empty vector, which then fails in Decode.
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// WAV numbers are little-endian, so the low byte goes first on any host: 0x4000 becomes 00 40.
void Put16(std::vector<unsigned char> &v, uint16_t x) {
  v.push_back(x & 0xFF);
  v.push_back(x >> 8);
}
void Put32(std::vector<unsigned char> &v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
// The size field after "RIFF" stays 0, so these cases also need a decoder that does not rely on
// it. Format 1 is integer PCM and 3 is float. For 16-bit stereo at 22050 Hz the byte rate is 22050
// * 2 * 16 / 8 = 88200 and a frame takes 4 bytes.
std::vector<unsigned char> Wav(int format, int channels, int rate, int bits, const std::vector<unsigned char> &data,
                               bool extraChunk = false) {
  std::vector<unsigned char> v{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  if (extraChunk) {  // a LIST chunk of odd length before fmt: must be skipped
                     // with its pad byte
    v.insert(v.end(), {'L', 'I', 'S', 'T'});
    Put32(v, 3);
    v.insert(v.end(), {'a', 'b', 'c', 0});
  }
  v.insert(v.end(), {'f', 'm', 't', ' '});
  Put32(v, 16);
  Put16(v, static_cast<uint16_t>(format));
  Put16(v, static_cast<uint16_t>(channels));
  Put32(v, static_cast<uint32_t>(rate));
  Put32(v, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(v, static_cast<uint16_t>(channels * bits / 8));
  Put16(v, static_cast<uint16_t>(bits));
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  Put32(v, static_cast<uint32_t>(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// Zero crossings per second / 2 = the frequency of a clean tone.
double ToneFrequency(const AudioClip &c) {
  int crossings = 0;
  const auto &d = c.data();
  // Only the first channel is compared, one frame with the next. A 440 Hz tone changes sign about
  // 880 times in a second, and half of that is 440.
  for (size_t i = c.channels(); i < d.size(); i += c.channels())
    if ((d[i - c.channels()] < 0) != (d[i] < 0)) ++crossings;
  return crossings / 2.0 / c.length();
}
}  // namespace

TEST(AudioClipDecode, WavEncodingsGiveTheSameSixteenBitSamples) {
  float half = 0.5f, minusQuarter = -0.25f;
  uint32_t fh, fq;
  // memcpy takes the bits of the float without breaking the aliasing rules, and Put32 then writes
  // them low byte first.
  std::memcpy(&fh, &half, 4);
  std::memcpy(&fq, &minusQuarter, 4);
  struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
    int channels;
    std::vector<int16_t> expected;
  };
  std::vector<unsigned char> f32;
  Put32(f32, fh);
  Put32(f32, fq);
  // 8-bit samples are centred on 128, so 0xC0 gives (192 - 128) * 256 = 16384. The 24-bit and
  // 32-bit cases keep the top two bytes, so the 0x11 and 0x22 below them vanish. Floats are scaled
  // by 32767 and cut towards zero: 0.5 gives 16383.5 and so 16383, and -0.25 gives -8191.75 and so
  // -8191.
  const Case cases[] = {
      {"8-bit unsigned", Wav(1, 1, 22050, 8, {0xC0, 0x40}), 1, {16384, -16384}},
      {"16-bit", Wav(1, 1, 22050, 16, {0x00, 0x40, 0x00, 0xC0}), 1, {16384, -16384}},
      {"24-bit", Wav(1, 1, 22050, 24, {0x11, 0x00, 0x40, 0x22, 0x00, 0xC0}), 1, {16384, -16384}},
      {"32-bit int", Wav(1, 1, 22050, 32, {0, 0, 0x00, 0x40, 0, 0, 0x00, 0xC0}), 1, {16384, -16384}},
      {"32-bit float", Wav(3, 1, 22050, 32, f32), 1, {16383, -8191}},
      {"16-bit stereo after an odd chunk", Wav(1, 2, 22050, 16, {0x00, 0x40, 0x00, 0xC0}, true), 2, {16384, -16384}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = AudioClip::Decode(c.bytes, "x.wav");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->data(), c.expected);
  }
}

TEST(AudioClipDecode, OggAndMp3FixturesDecodeToTheirTone) {
  // 1 s of 440 Hz, made with sox and lame from the same tone.
  for (const char *name : {"tone.ogg", "tone.mp3"}) {
    SCOPED_TRACE(name);
    auto clip = AudioClip::Decode(ReadFile(Fixture(name)), name);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 44100);
    // Gapless MP3 decoding cuts the encoder's padding: exactly the source
    // length.
    EXPECT_EQ(clip->samples(), 44100);
    // Over one second, 2 Hz is a leeway of four sign changes, enough for small coding errors at
    // the ends of the tone.
    EXPECT_NEAR(ToneFrequency(*clip), 440.0, 2.0);
  }
}

TEST(AudioClipDecode, BadBytesNameTheFileAndTheProblem) {
  struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
    const char *fragment;
  };
  // The size of 4 covers just the "WAVE" tag, so the header is sound and the missing chunk is the
  // only thing to complain about.
  std::vector<unsigned char> noData{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const Case cases[] = {
      {"empty", {}, "unknown sound format"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "unknown sound format"},
      {"no chunks", noData, "no 'fmt ' chunk"},
      {"three channels", Wav(1, 3, 22050, 16, {0, 0, 0, 0, 0, 0}), "3 channels"},
      {"adpcm", Wav(2, 1, 22050, 4, {0, 0}), "unsupported WAV encoding"},
      {"broken ogg", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6}, "Ogg Vorbis"},
      {"broken mp3", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 1, 2, 3}, "MP3"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The name is only a label for the message: Decode works on the bytes given and no such file
      // is needed.
      AudioClip::Decode(c.bytes, "sounds/bad.wav");
      // ADD_FAILURE records the problem without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "decoded bad bytes";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find("sounds/bad.wav"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST(AudioClipDecode, MissingAssetIsReportedByPath) {
  try {
    AudioClip::Load("audio/no-such-sound.wav");
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("audio/no-such-sound.wav"), std::string::npos);
  }
}

namespace {
std::unique_ptr<AudioClipRequest> Finish(std::unique_ptr<AudioClipRequest> r) {
  // Waits at most 500 * 10 ms = 5 s. The request may come back unfinished, so callers check isDone
  // before anything else.
  for (int i = 0; i < 500 && !r->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return r;
}
}  // namespace

TEST(AudioClipRequest, FetchesAFileUriOnAWorkerAndDecodesIt) {
  auto r = AudioClipRequest::Get("file://" + Fixture("tone.mp3").string(), AudioType::MPEG);
  r = Finish(std::move(r));
  ASSERT_TRUE(r->isDone());
  ASSERT_TRUE(r->succeeded()) << r->error();
  EXPECT_EQ(r->clip()->samples(), 44100);
}

TEST(AudioClipRequest, FailuresCarryAReason) {
  struct Case {
    std::string uri;
    const char *fragment;
  };
  const Case cases[] = {
      {"file://" + Fixture("missing.mp3").string(), "missing.mp3"},
      {"file://" + Fixture("tone.ogg").string(), "MP3"},  // not what was asked for
      {Fixture("tone.mp3").string(), "only file://"},     // a bare path is not a URI
      {"ftp://example.invalid/a.mp3", "only file://"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.uri);
    auto r = Finish(AudioClipRequest::Get(c.uri, AudioType::MPEG));
    ASSERT_TRUE(r->isDone());
    EXPECT_FALSE(r->succeeded());
    EXPECT_EQ(r->clip(), nullptr);
    EXPECT_NE(r->error().find(c.fragment), std::string::npos) << r->error();
  }
}

TEST(AudioMixer, GroupGainsMultiplyUpTheTreeAndOnlyExposedParametersSet) {
  auto m = AudioMixer::FromJson("M", Json::parse(R"({"groups":[{"name":"Master","volume":-6.0206},
                                                {"name":"Music","parent":"Master"},{"name":"Effects","parent":"Master"}],
                                              "exposed":{"MusicVolume":"Music"}})"),
                                "m.json");
  int music = m->FindGroup("Music"), fx = m->FindGroup("Effects");
  // -6.0206 dB is a gain of 10^(-6.0206 / 20) = 0.5. Music names no volume of its own and adds a
  // factor of 1.
  EXPECT_NEAR(m->GroupGain(music), 0.5f, 1e-4);
  EXPECT_TRUE(m->SetFloat("MusicVolume", -80));
  // By the formula alone -80 dB would leave 0.0001 * 0.5, so the exact comparison needs the lowest
  // level to be treated as zero.
  EXPECT_EQ(m->GroupGain(music), 0.0f) << "-80 dB is silence";
  EXPECT_NEAR(m->GroupGain(fx), 0.5f, 1e-4);
  EXPECT_FALSE(m->SetFloat("EffectsVolume", -10)) << "not exposed";
  EXPECT_NEAR(m->GroupGain(fx), 0.5f, 1e-4);
  // Starts at a value that differs from the expected one, so a GetFloat that wrote nothing would
  // be noticed. The result is in decibels as set, not a gain.
  float db = 1;
  EXPECT_TRUE(m->GetFloat("MusicVolume", db));
  EXPECT_EQ(db, -80);
}

TEST(AudioMixer, BadMixerDataIsNamed) {
  // In the third case the parent does exist, but only after its child: groups must be listed
  // parents first.
  const std::pair<const char *, const char *> cases[] = {
      {R"({})", "non-empty \"groups\""},
      {R"({"groups":[{"name":"A"},{"name":"A"}]})", "listed twice"},
      {R"({"groups":[{"name":"A","parent":"B"},{"name":"B"}]})", "listed before it"},
      {R"({"groups":[{"name":"A"}],"exposed":{"V":"Z"}})", "unknown group \"Z\""},
      {R"({"groups":[{"name":"A","volume":"loud"}]})", "decibels"},
  };
  for (auto &[json, fragment] : cases) {
    SCOPED_TRACE(json);
    try {
      AudioMixer::FromJson("M", Json::parse(json), "mixers/M.json");
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find("mixers/M.json"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
  }
}

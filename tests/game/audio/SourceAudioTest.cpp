// Keyed sources and their providers: playing keys, the finished event, errors,
// clamps, start times and the global pause.
#include "game/audio/core/HostAudioProvider.h"
#include "game/audio/core/StreamingAudioProvider.h"
#include "tests/game/audio/AudioTestScene.h"

using namespace audiotest;

namespace {
// Plays clips by key on a loopback engine, steps whole frames and compares position, play state
// and finished count with exact expectations. The fixture starts the core over four entries before
// the test body runs, so a key resolves as soon as a source asks for it. The source hands playback
// to its provider, and the tests set the host provider against the streaming one where they
// differ: on a failed key and under the global pause.
struct SourceAudioTest : AudioScene {
  SourceAudioTest() { StartDefaultCore(); }
};
}  // namespace

TEST_F(SourceAudioTest, FinishedIsRaisedOnceAndOnlyForAClipThatEndsByItself) {
  struct Case {
    const char* what;
    std::function<void(SourceAudio&)> play;
    int expected;
  };
  const Case cases[] = {
      {"a clip played to its end", [](SourceAudio& s) { s.Play("Short"); }, 1},
      {"a clip stopped",
       [](SourceAudio& s) {
         s.Play("Short");
         s.Stop();
       },
       0},
      {"a looping clip",
       [](SourceAudio& s) {
         s.Loop(true);
         s.Play("Short");
       },
       0},
      {"a one-shot", [](SourceAudio& s) { s.PlayOneShot("Short"); }, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new source for each case, so the loop flag and the subscription of one case do not carry
    // over to the next.
    SourceAudio* s = Source(c.what);
    int finished = 0;
    int64_t at = -1;
    s->OnFinished.Subscribe([&] {
      ++finished;
      at = engine::Time::frameCount();
    });
    c.play(*s);
    // Taken after the play call and before the first step, so the difference counts whole frames
    // from the start: 4410 samples at 735 a frame fill 6 frames, and the tick after them raises
    // the event.
    int64_t started = engine::Time::frameCount();
    // Half a second is five times the clip's length, so a second event would be counted and the
    // looping clip has wrapped several times.
    Step(30);  // the clip is 6 frames long
    EXPECT_EQ(finished, c.expected);
    if (c.expected) {
      // 0.1 s is 4410 samples: rendered by the end of frame 6, seen by the tick of frame 7.
      EXPECT_EQ(at - started, 7);
      EXPECT_EQ(s->CurrentKey, "Short");
    }
  }
}

TEST_F(SourceAudioTest, KeyFailuresLeaveTheOldClipPlaying) {
  SourceAudio* s = Source("speaker");
  s->Play("Long");
  Step(6);
  struct Case {
    const char* key;
    const char* error;
  };
  const Case cases[] = {
      {"", "key is empty, Source Audio PlaySound: speaker"},
      {"Missing", "Audio Database not found data at key: Missing"},
      {"NoClip", "Audio Management not found clip at key: NoClip,\n Source Audio PlaySound: speaker"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Without this a message left by an earlier case could satisfy the check.
    log.Clear();
    float before = s->Time();
    s->Play(c.key);
    Step(3);
    EXPECT_TRUE(Logged(c.error));
    EXPECT_TRUE(s->IsPlaying()) << "nothing new is heard; the old clip goes on";
    // Three frames are 0.05 s, so the old clip has neither restarted nor stalled.
    EXPECT_NEAR(s->Time(), before + 3 * DT, 1e-3);
  }
}

TEST_F(SourceAudioTest, StreamingProviderStopsTheOldClipFirst) {
  SourceAudio* s = Source();
  s->UseProvider(std::make_unique<StreamingAudioProvider>(s));
  s->Play("Long");
  Step(6);
  s->Play("Missing");
  Step(1);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SourceAudioTest, PitchClampsAndStartTimes) {
  SourceAudio* s = Source();
  for (auto [in, out] : {std::pair{5.0f, 3.0f}, {-1.0f, -0.5f}, {1.25f, 1.25f}}) {
    s->Pitch(in);
    EXPECT_EQ(s->Pitch(), out);
  }
  // The loop leaves the pitch at 1.25, which would move the clip 0.125 s in 6 frames instead of
  // the expected 0.1 s.
  s->Pitch(1);
  s->Play("Long", 2.5f);
  EXPECT_NEAR(s->Time(), 2.5f, 1e-4);
  Step(6);
  EXPECT_NEAR(s->Time(), 2.6f, 1e-3);
}

TEST(StreamingAudioProvider, SecondsToOutputSamplesRoundHalvesToEven) {
  struct Case {
    float seconds;
    int rate, samples;
  };
  // The halves tell the rounding rules apart: 0.5 of a sample gives 0 where rounding up would give
  // 1, and 1.5 gives 2 where cutting off would give 1.
  for (Case c : {Case{2.5f, 48000, 120000}, Case{0.5f / 48000, 48000, 0}, Case{1.5f / 48000, 48000, 2},
                 Case{1.0f, 44100, 44100}, Case{0, 48000, 0}})
    EXPECT_EQ(StreamingAudioProvider::SecondsToSamples(c.seconds, c.rate), c.samples) << c.seconds;
}

namespace {
// The output runs at 48 kHz while the clips are 44.1 kHz, so 2.5 s is 120000 output samples but
// 110250 clip samples, and a mix-up of the two shows.
struct StreamingAt48k : AudioScene {
  StreamingAt48k() : AudioScene(48000) { StartDefaultCore(); }
};
}  // namespace

TEST_F(StreamingAt48k, StartTimeIsKeptInOutputSamples) {
  SourceAudio* s = Source();
  // The source takes ownership below; this raw pointer only reads the provider's state while the
  // source holds it.
  auto* p = new StreamingAudioProvider(s);
  s->UseProvider(std::unique_ptr<AudioProvider>(p));
  s->Play("Long", 2.5f);
  EXPECT_EQ(p->lastTimeSamples(), 120000);
  EXPECT_EQ(p->hostSource()->timeSamples(), 120000);
  EXPECT_NEAR(s->Time(), 2.5f, 1e-4);
  // It pauses itself, position kept; the listener's pause does not reach it.
  AudioManagement::Instance()->Pause();
  // Were the clip still running, these 6 frames would add 4800 samples.
  Step(6);
  EXPECT_TRUE(p->hostSource()->ignoreListenerPause());
  int held = p->lastTimeSamples();
  EXPECT_NEAR(held, 120000, 1);
  EXPECT_EQ(p->hostSource()->timeSamples(), held);
  AudioManagement::Instance()->Unpause();
  Step(6);
  EXPECT_NEAR(s->Time(), 2.6f, 1e-3);
}

TEST_F(SourceAudioTest, GlobalPauseHoldsTheHostSourceAndResumesWhereItWas) {
  SourceAudio* s = Source();
  SourceAudio* disabled = Source("disabled");
  disabled->Play("Other");
  s->Play("Long");
  Step(30);
  disabled->SetEnabled(false);  // no longer follows the core's pause events
  // Holds because no other provider was set on this source; the cast itself checks nothing.
  auto* p = static_cast<HostAudioProvider*>(s->provider());
  AudioManagement::Instance()->Pause();
  EXPECT_NEAR(p->lastTime(), 0.5f, 1e-3) << "the position is remembered";
  Step(30);
  EXPECT_NEAR(s->Time(), 0.5f, 1e-3) << "the listener's pause holds it";
  EXPECT_TRUE(s->IsPlaying());
  AudioManagement::Instance()->Unpause();
  Step(6);
  EXPECT_NEAR(s->Time(), 0.6f, 1e-3);
}

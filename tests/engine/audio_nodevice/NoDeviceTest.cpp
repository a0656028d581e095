// With no sound output at all, the game runs silently: one warning for the
// whole run, sources still advance with the frames, nothing crashes. This is its
// own test executable because OpenAL Soft reads its driver list once per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

using namespace engine;

TEST(NoSoundCard, RunsSilentlyWithOneWarning) {
  // No driver that can open anything: the default device fails to open.
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  LogCapture log;
  Log::SetQuiet(true);
  for (int run = 0; run < 2; ++run) {
    Engine engine;
    AudioDevice& device = engine.GetSubsystem<AudioDevice>();
    EXPECT_TRUE(device.IsSilent());
    Scene* scene = engine.CreateEmptyScene("s");
    auto* src = scene->CreateObject("s")->AddComponent<AudioSource>();
    src->SetClip(std::make_shared<AudioClip>("tone", std::vector<int16_t>(44100, 1000), 1, 44100));
    src->Play();
    AudioListener::SetPause(true);
    AudioListener::SetPause(false);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);
    // The null output is rendered by frame time, so the clip moves on as it would.
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    EXPECT_TRUE(src->isPlaying());
  }
  Log::SetQuiet(false);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound output device"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

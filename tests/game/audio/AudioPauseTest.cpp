// Focus and advertisement pauses, from the engine's focus callback to the sound.
#include "engine/audio/AudioListener.h"
#include "game/audio/core/AppFocusHandle.h"
#include "game/audio/core/AudioAutoPause.h"
#include "game/audio/core/AudioPauseHandler.h"
#include "tests/game/audio/AudioTestScene.h"

using namespace audiotest;

namespace {
// Starts the core before any test body runs, so the pause components made there find it.
struct AudioPauseTest : AudioScene {
  AudioPauseTest() { StartDefaultCore(); }
};
}  // namespace

// Drives the handler directly with raised focus events and ad calls, without the engine's focus
// callback. The rule: sound resumes only when the focus is there and no ad runs, whichever ends
// last. The local enum hides the fixture's Step function here, so no frames are run.
TEST_F(AudioPauseTest, PauseHandlerResumesOnlyWithFocusAndNoAd) {
  // Each step, then whether the core's pause is on after it.
  enum Step { Unfocus, Focus, AdStart, AdEnd };
  struct Case {
    const char* what;
    std::vector<std::pair<Step, bool>> steps;
  };
  // The last two rows carry the rule. If the focus goes during an ad, the end of the ad keeps the
  // pause and the focus ends it; if the focus returns during an ad, the end of the ad does.
  // Repeated events must not be counted, so one opposite event is enough.
  const Case cases[] = {
      {"focus lost and back", {{Unfocus, true}, {Focus, false}}},
      {"focus events repeated", {{Focus, false}, {Unfocus, true}, {Unfocus, true}, {Focus, false}, {Focus, false}}},
      {"an ad", {{AdStart, true}, {AdStart, true}, {AdEnd, false}, {AdEnd, false}}},
      {"focus lost during an ad, then the ad ends", {{AdStart, true}, {Unfocus, true}, {AdEnd, true}, {Focus, false}}},
      {"focus back during an ad", {{Unfocus, true}, {AdStart, true}, {Focus, true}, {AdEnd, false}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene gives each row a new handler, which starts without the focus and ad state of the
    // row before.
    scene = engine.CreateEmptyScene("audio");
    auto* h = scene->CreateObject("pause")->AddComponent<AudioPauseHandler>();
    // The instance is set as soon as the component is added, without waiting for a frame.
    ASSERT_EQ(AudioPauseHandler::Instance(), h);
    for (auto [step, paused] : c.steps) {
      switch (step) {
        case Unfocus:
          AppFocusHandle::OnUnfocus.Raise();
          break;
        case Focus:
          AppFocusHandle::OnFocus.Raise();
          break;
        case AdStart:
          AudioPauseHandler::Instance()->PauseAudio();
          break;
        case AdEnd:
          AudioPauseHandler::Instance()->UnpauseAudio();
          break;
      }
      EXPECT_EQ(AudioManagement::Instance()->IsAudioPause(), paused) << "after step " << step;
    }
    // The core outlives the scene, so a pause left on by a failing row would otherwise carry over
    // into the next.
    AudioManagement::Instance()->Unpause();
  }
}

TEST_F(AudioPauseTest, SecondHandlerGoesAndDisabledHandlersDoNotListen) {
  auto* first = scene->CreateObject("first")->AddComponent<AudioPauseHandler>();
  auto* dupObj = scene->CreateObject("second");
  dupObj->AddComponent<AudioPauseHandler>();
  // The duplicate's removal is looked for only after a frame. Here the whole object goes, not just
  // the component.
  Step();
  EXPECT_EQ(AudioPauseHandler::Instance(), first);
  EXPECT_EQ(scene->Find("second"), nullptr) << "the newcomer's object destroys itself";
  // The core is not paused at this point, so a handler that still listened would turn the pause on
  // with the event below.
  first->SetEnabled(false);
  AppFocusHandle::OnUnfocus.Raise();
  EXPECT_FALSE(AudioManagement::Instance()->IsAudioPause());
}

TEST_F(AudioPauseTest, LosingWindowFocusHoldsTheGamesSound) {
  // The whole path: the engine's focus callback reaches the core, the core
  // raises the focus events, the automatic pause pauses the listener.
  auto* autoPause = scene->CreateObject("auto")->AddComponent<AudioAutoPause>();
  // Compares the addresses of the two names, so it must be the very same scene and not merely one
  // with an equal name.
  EXPECT_EQ(&autoPause->gameObject().scene()->name(), &engine.persistentScene().name()) << "it survives loads";
  SourceAudio* s = Source();
  s->Play("Long");
  // Thirty frames are 0.5 s, the position at which the sound must be held.
  Step(30);
  engine.SendApplicationFocus(false);
  EXPECT_TRUE(AudioManagement::Instance()->IsAudioPause());
  EXPECT_FALSE(autoPause->isFocused());
  // Capturing begins after the pause, so the sound played before it is not included and every
  // sample has to be exactly zero.
  device->StartCapture();
  Step(30);
  auto quiet = device->TakeCapture();
  EXPECT_NEAR(s->Time(), 0.5f, 1e-3);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float x) { return x == 0.0f; })) << "silence";
  engine.SendApplicationFocus(true);
  EXPECT_FALSE(AudioManagement::Instance()->IsAudioPause());
  Step(30);
  // 0.5 s before the pause plus 0.5 s after it: the sound goes on from where it stopped, without
  // skipping the paused time or starting again.
  EXPECT_NEAR(s->Time(), 1.0f, 1e-3);
  // The automatic pause stays through a scene load.
  engine.CreateEmptyScene("next");
  EXPECT_EQ(AudioAutoPause::Instance(), autoPause);
}

// Both components react to the focus here. The automatic pause alone would resume on a focus gain,
// so it has to leave that to the handler while an ad runs.
TEST_F(AudioPauseTest, WithBothPausesAFocusGainDoesNotEndAnAdsPause) {
  scene->CreateObject("auto")->AddComponent<AudioAutoPause>();
  scene->CreateObject("pause")->AddComponent<AudioPauseHandler>();
  AudioPauseHandler::Instance()->PauseAudio();
  engine.SendApplicationFocus(false);
  engine.SendApplicationFocus(true);
  EXPECT_TRUE(AudioManagement::Instance()->IsAudioPause()) << "the ad still holds the pause";
  // The focus is already back, so the end of the ad is the last condition and lifts the pause.
  AudioPauseHandler::Instance()->UnpauseAudio();
  EXPECT_FALSE(AudioManagement::Instance()->IsAudioPause());
  // Without the handler (the next scene has none) the automatic pause works alone.
  engine.CreateEmptyScene("next");
  // The handler went with its scene while the automatic pause survived the load, so a focus loss
  // and gain must again be enough to pause and resume.
  engine.SendApplicationFocus(false);
  EXPECT_TRUE(AudioManagement::Instance()->IsAudioPause());
  engine.SendApplicationFocus(true);
  EXPECT_FALSE(AudioManagement::Instance()->IsAudioPause());
}

/*
 * Checks how the mobile source turns touches into look, movement and button readings. Tests feed
 * touch events for a frame and then either read the source directly or look at the probe, a
 * component that records what the source reported and so catches values that last a single frame.
 * Many results depend on the frame before, such as how far a finger moved or whether the number of
 * fingers changed, so the frames in a test must keep their order.
 */
#include <gtest/gtest.h>

#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/player/MobileInput.h"
#include "tests/game/player/ControlsFixture.h"

using namespace controls_test;

namespace {
struct MobileInputTest : ControlsFixture {
  SourceProbe* probe = nullptr;
  void SetUp() override {
    Build(Platform::Mobile);
    ASSERT_NE(dynamic_cast<MobileInput*>(source()), nullptr);
    probe = scene->CreateObject("Probe")->AddComponent<SourceProbe>();
    // Fetches the source on each call instead of keeping a pointer, since controls()->Init() sets
    // up a new one.
    probe->source = [this] { return source(); };
  }
  // One frame of touch events, then the look input read once, as the look controller does.
  Vec2 LookAfter(const std::function<void(Input&)>& events) {
    Frame(events);
    return source()->ReadCameraRotateInput();
  }
};

void ExpectVec(Vec2 got, Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}
}  // namespace

TEST_F(MobileInputTest, LookRules) {
  using Events = std::function<void(Input&)>;
  // A look is the finger's movement in pixels / 5: (10, -10) gives (2, -2). The finger must be
  // right of x = 820, or high on the left while the stick is free. A change in the number of
  // fingers, or a jump too long for one frame, gives zero.
  struct Case {
    const char* what;
    std::vector<Events> frames;  // the look input of the last frame is checked
    Vec2 look;
  };
  const Case cases[] = {
      {"a finger put down gives nothing that frame",
       {[](Input& in) {
         in.TouchDown(1, {900, 300});
       }},
       {0, 0}},
      {"a swipe on the right: movement / 5",
       {[](Input& in) {
          in.TouchDown(1, {900, 300});
        },
        [](Input& in) {
          in.TouchMove(1, {910, 290});
        }},
       {2, -2}},
      {"a second finger landing zeroes the frame",
       {[](Input& in) {
          in.TouchDown(1, {900, 300});
        },
        [](Input& in) {
          // These 50 px would give 10 if no finger landed in the same frame.
          in.TouchMove(1, {950, 300});
          in.TouchDown(2, {1100, 300});
        }},
       {0, 0}},
      {"a finger lifting zeroes the frame",
       {[](Input& in) {
          in.TouchDown(1, {900, 300});
          in.TouchDown(2, {1100, 300});
        },
        [](Input&) {},
        // A lifted finger still counts in the frame it ends; the next frame has one finger fewer.
        [](Input& in) {
          in.TouchUp(2, {1100, 300});
        },
        [](Input& in) {
          // The count drops from two to one only now, so these 50 px are lost instead of giving
          // 10.
          in.TouchMove(1, {950, 300});
        }},
       {0, 0}},
      {"after the lift the remaining finger turns again",
       {[](Input& in) {
          in.TouchDown(1, {900, 300});
          in.TouchDown(2, {1100, 300});
        },
        [](Input& in) {
          in.TouchUp(2, {1100, 300});
        },
        [](Input&) {},
        [](Input& in) {
          // The empty frame before this one took the drop in count, so 50 px gives 10 again.
          in.TouchMove(1, {950, 300});
        }},
       {10, 0}},
      {"high on the left turns while the stick is free",
       {[](Input& in) {
          in.TouchDown(1, {500, 700});
        },
        [](Input& in) {
          in.TouchMove(1, {505, 700});
        }},
       {1, 0}},
      {"high on the left does nothing while the stick is held",
       {[](Input& in) {
          in.TouchDown(1, STICK);
          in.TouchDown(2, {500, 700});
        },
        [](Input& in) {
          in.TouchMove(2, {505, 700});
        }},
       {0, 0}},
      {"the right side turns while the stick is held",
       {[](Input& in) {
          in.TouchDown(1, STICK);
          in.TouchDown(2, {900, 300});
        },
        [](Input& in) {
          // The stick finger moves too, to show that its 40 px adds nothing: the look is 5 / 5 = 1
          // from finger 2.
          in.TouchMove(1, STICK + Vec2{40, 0});
          in.TouchMove(2, {900, 305});
        }},
       {0, 1}},
      {"low on the left is never the look region",
       {[](Input& in) {
          in.TouchDown(1, {500, 300});
        },
        [](Input& in) {
          in.TouchMove(1, {510, 300});
        }},
       {0, 0}},
      {"on the 820 line is outside",
       {[](Input& in) {
          in.TouchDown(1, {820, 300});
        },
        [](Input& in) {
          in.TouchMove(1, {820, 310});
        }},
       {0, 0}},
      {"a 250-pixel jump in one frame is ignored",
       {[](Input& in) {
          in.TouchDown(1, {900, 300});
        },
        [](Input& in) {
          in.TouchMove(1, {1150, 300});
        }},
       {0, 0}},
      {"just under 200 pixels still counts",
       {[](Input& in) {
          in.TouchDown(1, {900, 300});
        },
        [](Input& in) {
          in.TouchMove(1, {1099, 300});
        }},
       {39.8f, 0}},
      {"a finger at rest gives nothing",
       {[](Input& in) {
          in.TouchDown(1, {900, 300});
        },
        [](Input&) {}},
       {0, 0}},
      {"the first touch in the region wins",
       {[](Input& in) {
          // First in order, but low on the left and so outside the region; the choice falls on
          // finger 2, whose 15 px gives 3.
          in.TouchDown(1, {300, 100});
          in.TouchDown(2, {1000, 300});
          in.TouchDown(3, {1200, 300});
        },
        [](Input& in) {
          in.TouchMove(1, {310, 100});
          in.TouchMove(2, {1000, 315});
          in.TouchMove(3, {1250, 300});
        }},
       {0, 3}},
      {"the first in the region decides even when it did not move",
       {[](Input& in) {
          in.TouchDown(1, {1000, 300});
          in.TouchDown(2, {1200, 300});
        },
        [](Input& in) {
          // Finger 1 rests in the region and is still the one chosen, so this movement is not
          // used.
          in.TouchMove(2, {1250, 300});
        }},
       {0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh screen and source for each case.
    Frame([](Input& in) { in.ReleaseAll(); });
    // A lifted finger still counts in the frame it ends, so an empty frame follows the release
    // before the next case starts.
    Frame();
    controls()->Init();
    Vec2 look;
    for (auto& f : c.frames) look = LookAfter(f);
    ExpectVec(look, c.look, c.what);
  }
}

TEST_F(MobileInputTest, MiniGameLookTakesTheFirstTouchOnTheLeftHalfWithoutACountCheck) {
  Frame([](Input& in) {
    in.TouchDown(1, {1500, 500});
    in.TouchDown(2, {200, 500});
  });
  Frame([](Input& in) {
    // Finger 1 comes first but is on the right half, so it is passed over; finger 2 moves 20 px,
    // which gives 4.
    in.TouchMove(1, {1550, 500});
    in.TouchMove(2, {200, 520});
  });
  ExpectVec(source()->ReadMiniGameCameraRotateInput(), {0, 4}, "left-half finger");
  Frame([](Input& in) {
    in.TouchMove(2, {200, 800});
    in.TouchDown(3, {100, 100});
  });
  ExpectVec(source()->ReadMiniGameCameraRotateInput(), {0, 0}, "300 pixels is too far; no look");
}

TEST(MobileInputRounding, OneDecimalWithHalvesToEven) {
  // 0.25 and 0.75 are exact in binary, so they are true halves: 2.5 goes to 2 and 7.5 to 8. In
  // float, 0.35f * 10 comes out as 3.5, which would go to 4 and give 0.4, so that case also guards
  // the precision of the calculation.
  const std::pair<float, float> cases[] = {
      {0.25f, 0.2f}, {0.75f, 0.8f}, {-0.25f, -0.2f}, {-0.75f, -0.8f}, {0.35f, 0.3f},  // 0.35f lies below 0.35
      {0.15f, 0.2f}, {0.44f, 0.4f}, {0.46f, 0.5f},   {1.0f, 1.0f},    {0.0f, 0.0f},  {-1.0f, -1.0f},
  };
  for (auto [in, want] : cases) EXPECT_FLOAT_EQ(MobileInput::RoundToTenth(in), want) << in;
}

TEST_F(MobileInputTest, StickValuesAreRoundedAndTouchingItIsSteering) {
  EXPECT_FALSE(source()->MovementButtonsPressed());
  Down(1, STICK + Vec2{37.5f, 112.5f});  // (0.25, 0.75) of the radius
  EXPECT_TRUE(source()->MovementButtonsPressed());
  ExpectVec(source()->ReadMovementInput(), {0.2f, 0.8f}, "halves to the even digit");
  MoveTo(1, STICK + Vec2{-150, 0});
  ExpectVec(source()->ReadMovementInput(), {-1, 0}, "full left");
  // With a radius of 150 px this is about 0.03 on each axis.
  MoveTo(1, STICK + Vec2{5, 5});
  EXPECT_TRUE(source()->MovementButtonsPressed()) << "touched inside the dead zone is still steering";
  ExpectVec(source()->ReadMovementInput(), {0, 0}, "dead zone");
  Up(1, STICK);
  EXPECT_FALSE(source()->MovementButtonsPressed());
}

TEST_F(MobileInputTest, ButtonsHoldWhilePressedAndLetGoWhenTheFingerSlidesOff) {
  struct Case {
    const char* name;
    Vec2 at;
    // Pointer to member that picks the probe field to check, so one loop serves the three buttons.
    bool SourceProbe::Seen::*held;
  };
  const Case cases[] = {
      {"Jump", JUMP, &SourceProbe::Seen::jump},
      {"Sprint", SPRINT, &SourceProbe::Seen::sprint},
      {"Ability0", ABILITY0, &SourceProbe::Seen::firstHold},
  };
  for (const Case& c : cases) {
    Down(1, c.at);
    EXPECT_TRUE(probe->last().*c.held) << c.name << " pressed";
    Frames(3);
    EXPECT_TRUE(probe->last().*c.held) << c.name << " held";
    MoveTo(1, NOWHERE);
    // The slide is seen while the frame's pointer events are dispatched, before Update.
    EXPECT_FALSE(probe->last().*c.held) << c.name << " after sliding off";
    // Sliding off ends the press for good; holding again needs a lift and a new touch.
    MoveTo(1, c.at);
    EXPECT_FALSE(probe->last().*c.held) << c.name << ": sliding back on does not press again";
    Up(1, c.at);
    EXPECT_FALSE(probe->last().*c.held) << c.name << " lifted";
  }
}

TEST_F(MobileInputTest, AbilityPressesPulseForOneFrameAndDisablingAHeldButtonReleasesIt) {
  Down(1, ABILITY0);
  EXPECT_TRUE(probe->last().first);
  EXPECT_TRUE(probe->last().firstHold);
  Frame();
  EXPECT_FALSE(probe->last().first) << "the pulse lasts the frame the button went down in";
  EXPECT_TRUE(probe->last().firstHold);

  controls()->DisableAbilityButton(0);  // the look-and-use logic hides it while held
  // Read from the source with no frame in between, so the release must happen inside the call that
  // disables the button.
  EXPECT_FALSE(source()->ReadFirstAttackButtonHold()) << "hiding the pressed button releases it";
  Up(1, ABILITY0);

  Down(2, ABILITY1);
  EXPECT_TRUE(probe->last().second) << "the second button fires on press on mobile";
  EXPECT_FALSE(probe->last().secondHold) << "the second button never holds";
  Frame();
  EXPECT_FALSE(probe->last().second);
  Up(2, ABILITY1);
  Keys({Key::E});
  EXPECT_TRUE(probe->last().secondHold) << "E held counts on mobile too";
  EXPECT_FALSE(probe->last().second) << "but E is no press";
}

TEST_F(MobileInputTest, SprintCanBeSetAndClicksReadNothing) {
  // Turned on by a call, not by the button, to show that both act on one state: the press and lift
  // below clear it.
  source()->SetSprintAbilityEnabled(true);
  EXPECT_TRUE(source()->ReadSprintRun());
  Down(1, SPRINT);
  Up(1, SPRINT);
  EXPECT_FALSE(source()->ReadSprintRun()) << "the sprint button's release clears it";

  RaycastHit hit;
  // Set to a non-zero value so that the check below shows the hit was cleared, not merely left
  // alone.
  hit.distance = 3;
  Frame([](Input& in) { in.MouseButton(0, true); });
  EXPECT_FALSE(source()->ReadLayerOnClick(hit, 100, ~0));
  EXPECT_FALSE(source()->ReadTagOnClick(hit, 100, "Player"));
  EXPECT_EQ(hit.distance, 0);

  auto* mobile = dynamic_cast<MobileInput*>(source());
  int got = -1;
  mobile->ItemButtonClickHandler.Subscribe([&](int id) { got = id; });
  mobile->SetActiveItemButton(4);
  EXPECT_EQ(got, 4);
}

TEST_F(MobileInputTest, FastRunAfterOneSecondOfMovingInTheAir) {
  // A body hanging in the air (no gravity, nothing below): the run timer counts while the stick is held.
  SceneObject* player = scene->CreateObject("Player");
  player->transform().SetPosition({0, 50, 0});
  auto* body = player->AddComponent<FirstPersonCharacter>();
  body->gravityScale = 0;
  body->SetMovementInput(source());
  EXPECT_FALSE(source()->ReadFastRunButton()) << "no player published yet";
  LinkToPlayerInScene::GivePlayer(body);

  Down(1, STICK + Vec2{0, 150});
  // Starts at 1 because Down has already run a frame.
  int frames = 1;
  // The cap makes a timer that never gets there fail the check below instead of looping for ever.
  while (!source()->ReadFastRunButton() && frames < 120) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 61, 1) << "one second of movement";
  EXPECT_GE(body->timeToRun(), 1.0f);
  Up(1, STICK);
  Frame();
  EXPECT_FALSE(source()->ReadFastRunButton()) << "stopping resets the timer";
}

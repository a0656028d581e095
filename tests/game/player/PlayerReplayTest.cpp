// A recorded run played back twice, headless, with the same seed: the player
// walks (stick) and turns (swipe) through the real game and ends at exactly
// the same place both times.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/InputRecording.h"
#include "engine/scene/Engine.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/LinkToPlayerInScene.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
// The fixed step written with each recorded frame: 60 recorded frames are one second of play.
constexpr float DT = 1.0f / 60.0f;
constexpr unsigned long long SEED = 1234;

struct PlayerReplayTest : ::testing::Test {
  // The process id keeps test processes that run at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("lo_replay_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log::SetQuiet(true);
  }
  void TearDown() override {
    Log::SetQuiet(false);
    fs::remove_all(dir);
  }
  // Each caller names its own data folder, so files one session writes there are not picked up by
  // the next.
  lastorder::Options Headless(const std::string& dataDir) {
    lastorder::Options o;
    o.headless = true;
    o.seed = SEED;
    o.dataDir = (dir / dataDir).string();
    return o;
  }
};

struct Pose {
  Vec3 position;
  Quat rotation;
};

// Compares bytes, not values within a tolerance, because the replay must match exactly. This is
// stricter than ==: 0.0 and -0.0 count as different.
bool SameBits(const Pose& a, const Pose& b) {
  return std::memcmp(&a.position, &b.position, sizeof(Vec3)) == 0 &&
         std::memcmp(&a.rotation, &b.rotation, sizeof(Quat)) == 0;
}
}  // namespace

TEST_F(PlayerReplayTest, ARecordedRunEndsAtTheSamePlaceEveryTime) {
  // Where the stick is and when the game is ready, from a plain run.
  Vec2 stick, screen;
  float radius = 0;
  long long readyFrames = 0;
  // Everything the recording needs is copied out of the probe, because its session and the player
  // in it end with the block.
  Pose spawn;
  {
    lastorder::Session s(Headless("probe"));
    std::string error;
    ASSERT_TRUE(s.Start(error)) << error;
    ASSERT_TRUE(s.RunUntilReady());
    // With the same seed, the replay should be ready after the same number of frames, so this sets
    // how long the recording idles.
    readyFrames = s.framesRun();
    auto* j = s.engine().activeScene()->FindComponent<OnScreenJoystick>();
    ASSERT_NE(j, nullptr);
    auto* rt = dynamic_cast<RectTransform*>(&j->transform());
    ASSERT_NE(rt, nullptr);
    stick = rt->screenRect().center();
    radius = rt->screenRect().width / 2;
    screen = s.engine().input().screenSize();
    ASSERT_NE(LinkToPlayerInScene::Player(), nullptr);
    spawn = {LinkToPlayerInScene::Player()->position(), LinkToPlayerInScene::Player()->transform().rotation()};
  }

  // The recording: idle until ready, then push the stick forward, swipe to
  // turn on the right of the screen while walking, walk on, let go.
  std::string path = (dir / "walk.rec").string();
  {
    std::string error;
    auto rec = InputRecorder::Open(path, error, {{"seed", std::to_string(SEED)}, {"controls", "touch"}});
    ASSERT_TRUE(rec) << error;
    Input in;
    in.SetScreenSize(screen);
    // Records one frame. BeginFrame comes first so that the events belong to the frame being
    // recorded; an empty function gives a frame without new events, in which a held touch stays
    // held.
    auto frame = [&](const std::function<void(Input&)>& events) {
      in.BeginFrame();
      if (events) events(in);
      rec->RecordFrame(DT, in);
    };
    for (long long i = 0; i < readyFrames; ++i) frame({});
    frame([&](Input& i) { i.TouchDown(0, stick); });
    // Moves the stick out in ten steps of 9% of its radius, ending at 0.9 of the radius, just
    // inside the rim.
    for (int k = 1; k <= 10; ++k) frame([&](Input& i) { i.TouchMove(0, stick + Vec2{0, radius * 0.09f * k}); });
    for (int k = 0; k < 60; ++k) frame({});
    Vec2 look{screen.x * 0.75f, screen.y * 0.5f};
    frame([&](Input& i) { i.TouchDown(1, look); });
    // Finger 1 moves 7 pixels a frame for 30 frames, 210 in all, the point where it is lifted
    // next. Finger 0 stays down, so the player walks while turning.
    for (int k = 1; k <= 30; ++k) frame([&](Input& i) { i.TouchMove(1, look + Vec2{7.0f * k, 0}); });
    frame([&](Input& i) { i.TouchUp(1, look + Vec2{210, 0}); });
    for (int k = 0; k < 60; ++k) frame({});
    frame([&](Input& i) { i.TouchUp(0, stick + Vec2{0, radius * 0.9f}); });
    for (int k = 0; k < 30; ++k) frame({});
    // Closed before playback so the whole recording is in the file when the replay opens it.
    rec->Close();
    ASSERT_FALSE(rec->failed());
  }

  auto play = [&](const std::string& dataDir) {
    lastorder::Options o = Headless(dataDir);
    o.seed.reset();  // taken from the recording
    o.replay = path;
    lastorder::Session s(o);
    std::string error;
    EXPECT_TRUE(s.Start(error)) << error;
    while (s.Step()) {
    }
    // The pose is read while the session is still alive, and returned by value because the body
    // goes with the session.
    FirstPersonCharacter* body = LinkToPlayerInScene::Player();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a lambda that returns a Pose.
    EXPECT_NE(body, nullptr);
    Pose p = body ? Pose{body->position(), body->transform().rotation()} : Pose{};
    return p;
  };
  Pose first = play("run1");
  Pose second = play("run2");

  // Two runs in which nothing moved would also match, so the walk and the turn are checked against
  // the spawn pose first.
  EXPECT_GT(Distance(first.position, spawn.position), 1.0f) << "the recording walked the player";
  EXPECT_GT(Angle(first.rotation, spawn.rotation), 5.0f) << "and turned the view";
  EXPECT_TRUE(SameBits(first, second)) << "first (" << first.position.x << ", " << first.position.y << ", "
                                       << first.position.z << "), second (" << second.position.x << ", "
                                       << second.position.y << ", " << second.position.z << ")";
}

/*
 * Records scripted input to a file, plays it back into another Input and checks that dt and state
 * match frame by frame. Script supplies the events, RecordScript runs them through a live Input
 * while keeping its own copy of each state, and the replay is compared with that copy. Further
 * tests look at the text format itself: a header line followed by one JSON line per frame holding
 * only what changed. The rest cover malformed text, a cut-off last line and files that cannot be
 * opened, where a null result comes with a reason in the error string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputRecording.h"

using namespace engine;

namespace {

// Creates the fixed test folder but no folder inside the given name. Files from earlier runs may
// still be there.
std::string TempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "lo-input-recording-test";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::string ReadAll(const std::string& path) {
  // Binary mode keeps line endings as written, so the text is compared exactly as it is on disk.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A newline at the very end adds no empty entry, so the size equals the number of lines written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Compares bytes because == would accept 0 for -0 and reject a NaN against itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One scripted frame: its time step and the backend events of that frame.
struct ScriptFrame {
  float dt;
  std::function<void(Input&)> events;
};

// Frames that reach the awkward states: a key pressed and released in one
// frame, released and pressed again, mouse deltas summed from fractional moves,
// a touch that begins and ends in one frame, two fingers, a resize.
std::vector<ScriptFrame> Script() {
  // Tests refer to frames by position in this list, counted from 0: 3 and 4 for the keys, 12 to 15
  // for the pad. Inserting a frame earlier shifts those numbers.
  return {
      {1 / 60.f,
       [](Input& in) {
         in.SetScreenSize({1920, 1080});
       }},
      {1 / 60.f, [](Input& in) { in.KeyDown(Key::W); }},
      {1 / 60.f, [](Input&) {}},
      {0.0171f,
       [](Input& in) {
         // Leaves Space with both its down and up flags set but not held, which a recording of
         // held keys alone would lose.
         in.KeyDown(Key::Space);
         in.KeyUp(Key::Space);
       }},
      {1 / 60.f,
       [](Input& in) {
         // W has been held since frame 1, so this frame ends with it held again and with both
         // edges set.
         in.KeyUp(Key::W);
         in.KeyDown(Key::W);
         // The deltas add up to about (0.9, -0.6), sums that floats hold only roughly, so rounding
         // in the file would show up as a different state.
         in.MouseMove({100.3f, 200.7f}, {0.1f, 0.2f});
         in.MouseMove({101.1f, 199.9f}, {0.8f, -0.8f});
       }},
      {1 / 60.f,
       [](Input& in) {
         in.MouseButton(0, true);
         in.TouchDown(3, {900.5f, 300.25f});
       }},
      {1 / 60.f,
       [](Input& in) {
         // Finger 3 is still down from the frame before and moves twice within one frame, while
         // finger 5 comes and goes.
         in.TouchMove(3, {903.1f, 301.0f});
         in.TouchMove(3, {907.7f, 299.9f});
         in.TouchDown(5, {200, 150});
         in.TouchUp(5, {210, 151});
       }},
      {1 / 60.f, [](Input& in) { in.MouseButton(0, false); }},
      {1 / 60.f,
       [](Input& in) {
         // Fingers 3 and 7 have had no TouchUp when ReleaseAll comes in the next frame.
         in.TouchDown(7, {100, 100});
       }},
      {1 / 60.f, [](Input& in) { in.ReleaseAll(); }},
      {1 / 30.f, [](Input& in) { in.KeyDown(Key::LeftShift); }},
      {1 / 60.f, [](Input&) {}},
      // A pad plugged in, pressed, pushed and pulled out again.
      {1 / 60.f,
       [](Input& in) {
         in.SetGamepadConnected(true);
         in.SetGamepadButton(GamepadButton::A, true);
         // No later event moves this stick back, so the zero expected in the last frame must come
         // from the disconnect.
         in.SetGamepadAxis(GamepadAxis::LeftY, 0.7312f);
         in.SetGamepadAxis(GamepadAxis::RightTrigger, 0.4f);
       }},
      {1 / 60.f,
       [](Input& in) {
         in.SetGamepadButton(GamepadButton::A, false);
         // Pressed and released within the frame, so both edges must be set, as with Space above.
         in.SetGamepadButton(GamepadButton::DPadLeft, true);
         in.SetGamepadButton(GamepadButton::DPadLeft, false);
       }},
      {1 / 60.f, [](Input& in) { in.TouchDown(1, {10, 10}); }},
      {1 / 60.f, [](Input& in) { in.SetGamepadConnected(false); }},
  };
}

// The two lists run in parallel: entry i of each belongs to frame i.
struct Played {
  std::vector<float> dts;
  std::vector<InputFrameState> states;
};

// Runs the script through a live Input, recording each frame.
Played RecordScript(const std::string& path, const std::map<std::string, std::string>& meta = {}) {
  std::string error;
  auto rec = InputRecorder::Open(path, error, meta);
  EXPECT_TRUE(rec) << error;
  Played p;
  Input live;
  for (auto& f : Script()) {
    // BeginFrame starts the new frame before its events arrive, and recording comes after them.
    // Nothing touches the Input between RecordFrame and Capture, so both see the same state.
    live.BeginFrame();
    f.events(live);
    rec->RecordFrame(f.dt, live);
    p.dts.push_back(f.dt);
    p.states.push_back(InputFrameState::Capture(live));
  }
  // Closed before returning, because callers open the same file for replay straight away.
  rec->Close();
  return p;
}

}  // namespace

TEST(InputRecording, ReplayGivesBackEveryFrameBitForBit) {
  std::string path = TempPath("roundtrip.rec");
  Played recorded = RecordScript(path, {{"seed", "7"}, {"controls", "touch"}});

  std::string error;
  auto replay = InputReplay::Open(path, error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->frameCount(), static_cast<int64_t>(recorded.states.size()));
  EXPECT_EQ(replay->Meta("seed"), "7");
  EXPECT_EQ(replay->Meta("controls"), "touch");
  EXPECT_EQ(replay->Meta("absent"), "");

  Input target;
  for (size_t i = 0; i < recorded.states.size(); ++i) {
    // Something else writing into the Input between frames must not leak in.
    target.KeyDown(Key::Z);
    target.TouchDown(42, {1, 1});
    // No recorded step is negative, so a replay that failed to write dt would be noticed.
    float dt = -1;
    ASSERT_TRUE(replay->NextFrame(dt, target)) << "frame " << i;
    EXPECT_TRUE(SameBits(dt, recorded.dts[i])) << "frame " << i;
    EXPECT_TRUE(InputFrameState::Capture(target) == recorded.states[i]) << "frame " << i;
  }
  float dt = 5;
  EXPECT_FALSE(replay->NextFrame(dt, target));
  EXPECT_EQ(dt, 5) << "the end of a replay leaves dt alone";
  EXPECT_TRUE(replay->finished());

  // The key state the replay puts back, spelled out for the awkward frames.
  const auto& s = recorded.states;
  // These look at the recorded states; the loop above has already shown that the replay's are
  // equal to them.
  EXPECT_TRUE(s[3].down[size_t(Key::Space)] && s[3].up[size_t(Key::Space)] && !s[3].held[size_t(Key::Space)]);
  EXPECT_TRUE(s[4].up[size_t(Key::W)] && s[4].down[size_t(Key::W)] && s[4].held[size_t(Key::W)]);
  // And the pad's: pressed, in use, then a touch takes over, then it is gone.
  const size_t pad = 12;
  EXPECT_TRUE(s[pad].padConnected && s[pad].padInUse && s[pad].padDown[size_t(GamepadButton::A)]);
  EXPECT_TRUE(s[pad + 1].padDown[size_t(GamepadButton::DPadLeft)] && s[pad + 1].padUp[size_t(GamepadButton::DPadLeft)]);
  EXPECT_FALSE(s[pad + 2].padInUse) << "a touch ends the pad's use";
  EXPECT_TRUE(s[pad + 2].padConnected);
  EXPECT_FALSE(s[pad + 3].padConnected);
  EXPECT_EQ(s[pad + 3].padAxes[size_t(GamepadAxis::LeftY)], 0) << "a pad pulled out lets go of its sticks";
}

TEST(InputRecording, TheStartingPreferencesTravelInTheHeader) {
  // Saves is itself JSON held in a string, so one layer of escaping too many or too few would
  // change the text.
  const std::string prefs = R"({"Lang":"German","Saves":"{\"OnboardingEnded\":\"1\"}","Volume":0.5})";
  // The second round passes no preferences and expects an empty text back.
  for (const std::string& given : {prefs, std::string()}) {
    SCOPED_TRACE(given.empty() ? "without" : "with");
    std::string path = TempPath("prefs.rec"), error;
    auto rec = InputRecorder::Open(path, error, {{"seed", "1"}}, given);
    ASSERT_TRUE(rec) << error;
    Input in;
    rec->RecordFrame(1 / 60.f, in);
    rec->Close();
    auto replay = InputReplay::Open(path, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->startPreferences(), given) << "the same text, byte for byte";
    EXPECT_EQ(replay->frameCount(), 1);
  }
  std::string error;
  // A list is valid JSON but not an object, so Open refuses it with a null result and a reason.
  EXPECT_FALSE(InputRecorder::Open(TempPath("bad.rec"), error, {}, "[1, 2]"));
  EXPECT_NE(error.find("not a JSON object"), std::string::npos) << error;
}

TEST(InputRecording, FramesHoldOnlyWhatChanged) {
  std::string path = TempPath("diff.rec");
  std::string error;
  auto rec = InputRecorder::Open(path, error);
  ASSERT_TRUE(rec) << error;
  Input in;
  for (int i = 0; i < 100; ++i) {
    in.BeginFrame();
    // D is never released, so it stays held for the remaining 98 frames without being written
    // again.
    if (i == 1) in.KeyDown(Key::D);
    if (i == 2) in.TouchDown(1, {900, 300});
    rec->RecordFrame(1 / 60.f, in);
  }
  rec->Close();
  EXPECT_EQ(rec->framesWritten(), 100);
  auto lines = Lines(ReadAll(path));
  // One header line plus 100 frames.
  ASSERT_EQ(lines.size(), 101u);
  int heldLines = 0, touchLines = 0;
  for (auto& l : lines) {
    // The comparison adds 0 or 1, so this counts lines that contain the member, not how often it
    // occurs.
    heldLines += l.find("\"held\"") != std::string::npos;
    touchLines += l.find("\"touches\"") != std::string::npos;
  }
  EXPECT_EQ(heldLines, 1) << "a key held for many frames is written once";
  // The touch is written where it begins; resting afterwards is what the next
  // frame predicts, so it is not written again.
  EXPECT_EQ(touchLines, 1);
  // Nothing changed in the last frame, so only dt is left. The digits are the float 1 / 60 widened
  // to double, enough to read the same float back.
  EXPECT_EQ(lines.back(), "{\"dt\":0.01666666753590107}");
}

TEST(InputRecording, BadRecordingsAreRefusedWithFileLineAndReason) {
  const std::string header = "{\"format\":\"last-order-input\",\"version\":1}\n";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", "bad.rec: not an input recording (the file is empty)"},
      {"no header", "{\"dt\":0.016}\n", "bad.rec: not an input recording"},
      {"newer version", "{\"format\":\"last-order-input\",\"version\":2}\n",
       "bad.rec: line 1: recording version 2 cannot be played"},
      {"meta not text", "{\"format\":\"last-order-input\",\"version\":1,\"meta\":{\"seed\":7}}\n",
       "bad.rec: line 1: meta \"seed\" must be a text"},
      {"broken json", header + "{\"dt\":0.016}\n{\"dt\":\n{\"dt\":0.016}\n", "bad.rec: line 3: not valid JSON"},
      {"no dt", header + "{\"held\":[\"W\"]}\n", "bad.rec: line 2: frame without \"dt\""},
      {"negative dt", header + "{\"dt\":-0.1}\n", "bad.rec: line 2: dt must be between 0 and 60 seconds"},
      {"dt text", header + "{\"dt\":\"fast\"}\n", "bad.rec: line 2: dt must be a number"},
      {"unknown key", header + "{\"dt\":0.016,\"held\":[\"Banana\"]}\n",
       "bad.rec: line 2: unknown key \"Banana\" in held"},
      {"unknown member", header + "{\"dt\":0.016,\"gamepad\":1}\n", "bad.rec: line 2: unknown member \"gamepad\""},
      {"bad mask", header + "{\"dt\":0.016,\"buttons\":9}\n", "bad.rec: line 2: buttons must be a mask"},
      {"short touch", header + "{\"dt\":0.016,\"touches\":[[1,2,3]]}\n",
       "bad.rec: line 2: a touch must be [finger, x, y, dx, dy, phase]"},
      {"bad phase", header + "{\"dt\":0.016,\"touches\":[[1,2,3,0,0,\"x\"]]}\n",
       "bad.rec: line 2: unknown touch phase \"x\""},
      {"unknown pad button", header + "{\"dt\":0.016,\"padHeld\":[\"Z\"]}\n",
       "bad.rec: line 2: unknown pad button \"Z\" in padHeld"},
      {"short pad axes", header + "{\"dt\":0.016,\"padAxes\":[0,0]}\n", "bad.rec: line 2: padAxes must be a list of six"},
      {"pad axis too far", header + "{\"dt\":0.016,\"padAxes\":[0,0,0,0,0,3]}\n",
       "bad.rec: line 2: padAxes must lie between -1 and 1"},
      {"zero screen", header + "{\"dt\":0.016,\"screen\":[0,720]}\n", "bad.rec: line 2: screen size must be positive"},
      {"preferences not an object", "{\"format\":\"last-order-input\",\"version\":1,\"preferences\":\"Lang\"}\n",
       "bad.rec: line 1: \"preferences\" must be an object"},
  };
  for (auto& c : cases) {
    std::string error;
    // Parses from memory; the name passed in serves as the file name at the front of the messages.
    auto r = InputReplay::FromText(c.text, "bad.rec", error);
    EXPECT_FALSE(r) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": got \"" << error << "\"";
  }
}

TEST(InputRecording, AFrameCutOffByACrashIsLeftOutWithAWarning) {
  std::string text =
      "{\"format\":\"last-order-input\",\"version\":1}\n{\"dt\":0.02,\"held\":[\"W\"]}\n{\"dt\":0.01,\"he";
  // Must exist before FromText runs, since the warning is logged during parsing.
  LogCapture log;
  std::string error;
  auto r = InputReplay::FromText(text, "crash.rec", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->frameCount(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "crash.rec: line 3: the last frame is cut off"));
  Input in;
  float dt = 0;
  ASSERT_TRUE(r->NextFrame(dt, in));
  EXPECT_FLOAT_EQ(dt, 0.02f);
  EXPECT_TRUE(in.GetKey(Key::W));
  EXPECT_FALSE(r->NextFrame(dt, in));
}

TEST(InputRecording, FilesThatCannotBeOpenedAreNamed) {
  std::string error;
  std::string missing = TempPath("does-not-exist.rec");
  // Clears a possible leftover so that the path is certain to be missing.
  std::filesystem::remove(missing);
  EXPECT_FALSE(InputReplay::Open(missing, error));
  EXPECT_EQ(error, missing + ": cannot be read");

  // TempPath does not create "no-such-dir", so opening a file in it for writing fails.
  std::string unwritable = TempPath("no-such-dir/x.rec");
  EXPECT_FALSE(InputRecorder::Open(unwritable, error));
  EXPECT_EQ(error, unwritable + ": cannot be written");
}

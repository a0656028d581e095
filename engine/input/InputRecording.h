#pragma once
// Recording and replay of a run's input. Every frame's time step and the whole
// input state the game saw (keys, mouse, touches, screen size) are written to a
// file; played back with the same seed, the run repeats exactly. Bug reports
// and whole-game tests are made this way.
//
// Use from the frame loop:
//   recording:  backend fills Input -> recorder->RecordFrame(dt, input) -> engine.Frame(dt)
//   replaying:  if (!replay->NextFrame(dt, input)) stop;              -> engine.Frame(dt)
// While replaying, the backend must not write into Input (it would mix the
// live player's input into the recorded one).
//
// The file is JSON Lines. Line 1 is a header,
//   {"format":"last-order-input","version":1,"meta":{"seed":"7"},"preferences":{"Lang":"German"}}
// where "preferences" (optional) is the preferences file as the run found it
// when it started, so that a replay on another machine starts from the same
// saved state (inside the kiosk, say) instead of a first run.
// and each further line is one frame holding its time step and only what
// differs from the state the replay already has:
//   {"dt":0.0166666675,"held":["W"],"down":["W"],"mouse":[640,360],"touches":[[0,900,300,4,0,"m"]]}
// Members: dt, screen [w,h], held / down / up (key names), mouse [x,y],
// delta [dx,dy], buttons / buttonsDown / buttonsUp (bit masks of the three
// mouse buttons), touches (the whole list, [finger, x, y, dx, dy, phase] with
// phase b(egan) m(oved) s(tationary) e(nded) c(anceled)), and for the game
// controller padHeld / padDown / padUp (button names), padAxes (the six raw
// axes: left x, y, right x, y, left and right trigger), padConnected and
// padInUse (true / false). A frame without
// "touches" has the previous frame's touches as the next frame begins them
// (ended ones gone, the rest stationary). Lines are flushed one by one, so the
// recording of a run that crashed ends at its last whole frame.
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Everything the read side of Input reports in one frame.
struct InputFrameState {
  static constexpr size_t KEY_COUNT = static_cast<size_t>(Key::Count);
  std::array<bool, KEY_COUNT> held{}, down{}, up{};
  int buttons = 0, buttonsDown = 0, buttonsUp = 0;  // bit b = mouse button b
  Vec2 mousePosition, mouseDelta;
  std::vector<Touch> touches;
  Vec2 screen{1280, 720};
  static constexpr size_t PAD_BUTTON_COUNT = static_cast<size_t>(GamepadButton::Count);
  static constexpr size_t PAD_AXIS_COUNT = static_cast<size_t>(GamepadAxis::Count);
  std::array<bool, PAD_BUTTON_COUNT> padHeld{}, padDown{}, padUp{};
  std::array<float, PAD_AXIS_COUNT> padAxes{};
  bool padConnected = false, padInUse = false;

  static InputFrameState Capture(const Input& input);
  // What the next frame starts from before any event: one-frame flags and
  // deltas cleared, ended touches dropped, the rest stationary.
  InputFrameState NextFrameBase() const;
  bool operator==(const InputFrameState& o) const;
};

class InputRecorder {
 public:
  static constexpr const char* FORMAT = "last-order-input";
  static constexpr int VERSION = 1;

  // Creates (or replaces) the file. Null with a reason naming the file if it
  // cannot be written. meta is kept in the header (the seed, the controls) so a
  // replay can start the run the same way.
  // startPreferences: the preferences file's text (a JSON object) at the start
  // of the run; empty leaves it out.
  static std::unique_ptr<InputRecorder> Open(const std::string& path, std::string& error,
                                             const std::map<std::string, std::string>& meta = {},
                                             const std::string& startPreferences = "");
  ~InputRecorder();

  // Call once per frame after the backend filled the input, before the frame runs.
  // A failed write is logged once as an error and ends the recording.
  void RecordFrame(float dt, const Input& input);
  void Close();

  const std::string& path() const { return _path; }
  int64_t framesWritten() const { return _frames; }
  bool failed() const { return _failed; }

 private:
  InputRecorder() = default;
  std::string _path;
  std::ofstream _out;
  InputFrameState _last;  // the state the replay will hold after the last written frame
  int64_t _frames = 0;
  bool _failed = false;
};

class InputReplay {
 public:
  // Reads and checks the whole recording up front, so a bad file is reported
  // before the run starts. Null with "<path>: line N: <problem>" on bad data.
  static std::unique_ptr<InputReplay> Open(const std::string& path, std::string& error);
  // The same from text already in memory; label names it in messages.
  static std::unique_ptr<InputReplay> FromText(const std::string& text, const std::string& label, std::string& error);

  // Puts the next recorded frame into input and its time step into dt. False
  // (input and dt untouched) once every frame has been played.
  bool NextFrame(float& dt, Input& input);

  const std::map<std::string, std::string>& meta() const { return _meta; }
  // Empty if the header does not hold the key.
  std::string Meta(const std::string& key) const;
  // The preferences file's text the recorded run started from; empty when the
  // recording does not carry it.
  const std::string& startPreferences() const { return _startPreferences; }
  int64_t frameCount() const { return _frameCount; }
  int64_t framesPlayed() const { return _next; }
  bool finished() const { return _next >= frameCount(); }

 private:
  InputReplay() = default;
  static void Apply(const InputFrameState& s, Input& input);
  // Only the text is kept (a frame is parsed when it is played): a long run's
  // recording stays the size of its file in memory.
  std::string _text;
  size_t _cursor = 0, _end = 0;
  std::map<std::string, std::string> _meta;
  std::string _startPreferences;
  InputFrameState _state;
  int64_t _frameCount = 0;
  int64_t _next = 0;
};

}  // namespace engine

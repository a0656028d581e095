/*
 * Records the input of a run as lines of JSON, one per frame after a header, and plays them back
 * into an Input. A frame line holds dt and only what differs from the base that NextFrameBase
 * derives from the frame before. Recorder and replay both start from an untouched Input and must
 * use the same base, or members left out would read back wrong. FromText walks all frames once to
 * check them and finds where the usable part ends; NextFrame then reads them again one by one and
 * Apply writes each full state into the Input.
 */
#include "engine/input/InputRecording.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;
constexpr size_t KEYS = InputFrameState::KEY_COUNT;
// A longer step than this is not a frame of a run (the engine clamps far below it).
constexpr double MAX_DT = 60.0;

// These letters are part of the file format and must match PhaseFromCode.
const char* PhaseCode(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "b";
    case TouchPhase::Moved:
      return "m";
    case TouchPhase::Stationary:
      return "s";
    case TouchPhase::Ended:
      return "e";
    case TouchPhase::Canceled:
      return "c";
  }
  return "s";
}

// Returns false for an unknown code and then leaves p as it was.
bool PhaseFromCode(const std::string& s, TouchPhase& p) {
  if (s == "b")
    p = TouchPhase::Began;
  else if (s == "m")
    p = TouchPhase::Moved;
  else if (s == "s")
    p = TouchPhase::Stationary;
  else if (s == "e")
    p = TouchPhase::Ended;
  else if (s == "c")
    p = TouchPhase::Canceled;
  else
    return false;
  return true;
}

bool SameTouch(const Touch& a, const Touch& b) {
  return a.fingerId == b.fingerId && a.position == b.position && a.deltaPosition == b.deltaPosition &&
         a.phase == b.phase;
}

// Order counts: the same touches in another order are different, because a replay restores the
// list as it stood and the game can reach touches by index.
bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameTouch(a[i], b[i])) return false;
  return true;
}

// Floats go out as the exact double of the float, so they read back bit for bit.
Json Num(float v) { return static_cast<double>(v); }
Json Pair(Vec2 v) { return Json::array({Num(v.x), Num(v.y)}); }

Json KeyList(const std::array<bool, KEYS>& flags) {
  Json a = Json::array();
  // Starts at 1 because index 0 is Key::None, which ReadKeys rejects as unknown.
  for (size_t i = 1; i < KEYS; ++i)
    if (flags[i]) a.push_back(KeyName(static_cast<Key>(i)));
  return a;
}

bool AnySet(const std::array<bool, KEYS>& flags) {
  for (bool f : flags)
    if (f) return true;
  return false;
}

constexpr size_t PAD_BUTTONS = InputFrameState::PAD_BUTTON_COUNT;

Json PadList(const std::array<bool, PAD_BUTTONS>& flags) {
  Json a = Json::array();
  // Starts at 0, unlike KeyList: GamepadButton has no None, and its value 0 is the real button A.
  for (size_t i = 0; i < PAD_BUTTONS; ++i)
    if (flags[i]) a.push_back(GamepadButtonName(static_cast<GamepadButton>(i)));
  return a;
}

bool AnyPad(const std::array<bool, PAD_BUTTONS>& flags) {
  for (bool f : flags)
    if (f) return true;
  return false;
}

// ---- reading ----

struct Bad {
  // Holds only the problem itself; FromText catches it and puts the file label and line number in
  // front.
  std::string what;
};

float ReadFloat(const Json& j, const char* what) {
  if (!j.is_number()) throw Bad{std::string(what) + " must be a number"};
  double d = j.get<double>();
  // The limit also keeps the value well inside the range of a float, so the narrowing below cannot
  // overflow.
  if (!std::isfinite(d) || std::fabs(d) > 1e9) throw Bad{std::string(what) + " is out of range"};
  return static_cast<float>(d);
}

Vec2 ReadPair(const Json& j, const char* what) {
  if (!j.is_array() || j.size() != 2) throw Bad{std::string(what) + " must be [x, y]"};
  return {ReadFloat(j[0], what), ReadFloat(j[1], what)};
}

void ReadKeys(const Json& j, const char* what, std::array<bool, KEYS>& out) {
  if (!j.is_array()) throw Bad{std::string(what) + " must be a list of key names"};
  // A list replaces the whole set and is not merged into it. The base still carries the keys held
  // in the frame before, and those missing from the list have been released.
  out.fill(false);
  for (auto& k : j) {
    if (!k.is_string()) throw Bad{std::string(what) + " must be a list of key names"};
    Key key = KeyFromName(k.get<std::string>());
    if (key == Key::None) throw Bad{"unknown key \"" + k.get<std::string>() + "\" in " + what};
    out[static_cast<size_t>(key)] = true;
  }
}

void ReadPadButtons(const Json& j, const char* what, std::array<bool, PAD_BUTTONS>& out) {
  if (!j.is_array()) throw Bad{std::string(what) + " must be a list of pad button names"};
  out.fill(false);
  for (auto& k : j) {
    if (!k.is_string()) throw Bad{std::string(what) + " must be a list of pad button names"};
    bool found = false;
    // The found flag is needed here because an unknown name also returns A.
    GamepadButton b = GamepadButtonFromName(k.get<std::string>(), &found);
    if (!found) throw Bad{"unknown pad button \"" + k.get<std::string>() + "\" in " + what};
    out[static_cast<size_t>(b)] = true;
  }
}

bool ReadBool(const Json& j, const char* what) {
  if (!j.is_boolean()) throw Bad{std::string(what) + " must be true or false"};
  return j.get<bool>();
}

// Bit b stands for mouse button b, so 5 (binary 101) means buttons 0 and 2. The range is checked
// as long long, before the value is narrowed to int.
int ReadMask(const Json& j, const char* what) {
  if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() > 7)
    throw Bad{std::string(what) + " must be a mask of the three mouse buttons (0 to 7)"};
  return j.get<int>();
}

// Applies one frame line to the state it starts from (already the next-frame
// base of the previous frame).
void ReadFrame(const Json& j, float& dt, InputFrameState& s) {
  if (!j.is_object()) throw Bad{"a frame must be an object"};
  if (!j.contains("dt")) throw Bad{"frame without \"dt\""};
  // Goes through the members that are present instead of looking up the known ones. That way a
  // member left out keeps its value from the base, and an unknown one is noticed.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "dt") {
      dt = ReadFloat(v, "dt");
      if (dt < 0 || dt > MAX_DT) throw Bad{"dt must be between 0 and 60 seconds"};
    } else if (k == "screen") {
      s.screen = ReadPair(v, "screen");
      if (s.screen.x <= 0 || s.screen.y <= 0) throw Bad{"screen size must be positive"};
    } else if (k == "held") {
      ReadKeys(v, "held", s.held);
    } else if (k == "down") {
      ReadKeys(v, "down", s.down);
    } else if (k == "up") {
      ReadKeys(v, "up", s.up);
    } else if (k == "mouse") {
      s.mousePosition = ReadPair(v, "mouse");
    } else if (k == "delta") {
      s.mouseDelta = ReadPair(v, "delta");
    } else if (k == "buttons") {
      s.buttons = ReadMask(v, "buttons");
    } else if (k == "buttonsDown") {
      s.buttonsDown = ReadMask(v, "buttonsDown");
    } else if (k == "buttonsUp") {
      s.buttonsUp = ReadMask(v, "buttonsUp");
    } else if (k == "padHeld") {
      ReadPadButtons(v, "padHeld", s.padHeld);
    } else if (k == "padDown") {
      ReadPadButtons(v, "padDown", s.padDown);
    } else if (k == "padUp") {
      ReadPadButtons(v, "padUp", s.padUp);
    } else if (k == "padAxes") {
      if (!v.is_array() || v.size() != s.padAxes.size()) throw Bad{"padAxes must be a list of six numbers"};
      for (size_t i = 0; i < s.padAxes.size(); ++i) {
        float a = ReadFloat(v[i], "padAxes");
        // Checked here because Apply writes the axes directly and so bypasses the clamp in
        // SetGamepadAxis.
        if (a < -1 || a > 1) throw Bad{"padAxes must lie between -1 and 1"};
        s.padAxes[i] = a;
      }
    } else if (k == "padConnected") {
      s.padConnected = ReadBool(v, "padConnected");
    } else if (k == "padInUse") {
      s.padInUse = ReadBool(v, "padInUse");
    } else if (k == "touches") {
      if (!v.is_array()) throw Bad{"touches must be a list"};
      // The list is stored whole, so the touches carried over from the base must go first. An
      // empty list therefore means that no touch is left.
      s.touches.clear();
      for (auto& t : v) {
        if (!t.is_array() || t.size() != 6 || !t[0].is_number_integer() || !t[5].is_string())
          throw Bad{"a touch must be [finger, x, y, dx, dy, phase]"};
        Touch touch;
        touch.fingerId = t[0].get<int>();
        touch.position = {ReadFloat(t[1], "touch x"), ReadFloat(t[2], "touch y")};
        touch.deltaPosition = {ReadFloat(t[3], "touch dx"), ReadFloat(t[4], "touch dy")};
        if (!PhaseFromCode(t[5].get<std::string>(), touch.phase))
          throw Bad{"unknown touch phase \"" + t[5].get<std::string>() + "\" (expected b, m, s, e or c)"};
        s.touches.push_back(touch);
      }
    } else {
      // Skipping an unknown member would let the playback drift from the recorded run without
      // notice.
      throw Bad{"unknown member \"" + k + "\""};
    }
  }
}

}  // namespace

// ---------------- InputFrameState ----------------

InputFrameState InputFrameState::Capture(const Input& input) {
  // Anything added to the state has to be handled here and also in operator==, RecordFrame,
  // ReadFrame and Apply. If it lasts for one frame only, NextFrameBase has to clear it too.
  InputFrameState s;
  for (size_t i = 1; i < KEYS; ++i) {
    Key k = static_cast<Key>(i);
    s.held[i] = input.GetKey(k);
    s.down[i] = input.GetKeyDown(k);
    s.up[i] = input.GetKeyUp(k);
  }
  for (int b = 0; b < 3; ++b) {
    // Packs the three buttons into a mask: buttons 0 and 1 held give 1 | 2 = 3.
    if (input.GetMouseButton(b)) s.buttons |= 1 << b;
    if (input.GetMouseButtonDown(b)) s.buttonsDown |= 1 << b;
    if (input.GetMouseButtonUp(b)) s.buttonsUp |= 1 << b;
  }
  s.mousePosition = input.mousePosition();
  s.mouseDelta = input.mouseDelta();
  s.touches = input.touches();
  s.screen = input.screenSize();
  for (size_t i = 0; i < PAD_BUTTONS; ++i) {
    GamepadButton b = static_cast<GamepadButton>(i);
    s.padHeld[i] = input.GetGamepadButton(b);
    s.padDown[i] = input.GetGamepadButtonDown(b);
    s.padUp[i] = input.GetGamepadButtonUp(b);
  }
  // Takes the raw values because Apply puts them back into _padAxes, where reading applies the
  // dead zones. Values taken after the dead zones would be rescaled twice.
  for (size_t i = 0; i < s.padAxes.size(); ++i) s.padAxes[i] = input.GetGamepadAxisRaw(static_cast<GamepadAxis>(i));
  s.padConnected = input.gamepadConnected();
  s.padInUse = input.gamepadInUse();
  return s;
}

// Gives the state the next frame would have if no event arrived, with the same resets as
// Input::BeginFrame. If A goes down in one frame and stays held in the next, the first line has
// "held" and "down", while the second needs neither. Members left out of a line take their value
// from here, so a change to this result also changes what existing recordings mean.
InputFrameState InputFrameState::NextFrameBase() const {
  InputFrameState s = *this;
  s.down.fill(false);
  s.up.fill(false);
  s.buttonsDown = s.buttonsUp = 0;
  s.mouseDelta = {};
  s.padDown.fill(false);
  s.padUp.fill(false);
  std::erase_if(s.touches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  return s;
}

// Touch has no operator== of its own, which is why the touches are compared through SameTouches.
bool InputFrameState::operator==(const InputFrameState& o) const {
  return held == o.held && down == o.down && up == o.up && buttons == o.buttons && buttonsDown == o.buttonsDown &&
         buttonsUp == o.buttonsUp && mousePosition == o.mousePosition && mouseDelta == o.mouseDelta &&
         SameTouches(touches, o.touches) && screen == o.screen && padHeld == o.padHeld && padDown == o.padDown &&
         padUp == o.padUp && padAxes == o.padAxes && padConnected == o.padConnected && padInUse == o.padInUse;
}

// ---------------- InputRecorder ----------------

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::string& path, std::string& error,
                                                   const std::map<std::string, std::string>& meta,
                                                   const std::string& startPreferences) {
  Json prefs;
  if (!startPreferences.empty()) {
    // Parsed without exceptions, so bad text gives a discarded value. This happens before the file
    // is opened, so that bad preferences do not empty an existing recording.
    prefs = Json::parse(startPreferences, nullptr, false);
    if (prefs.is_discarded() || !prefs.is_object()) {
      error = path + ": the starting preferences to record are not a JSON object";
      return nullptr;
    }
  }
  std::unique_ptr<InputRecorder> r(new InputRecorder());
  r->_path = path;
  // Binary mode keeps '\n' as a single byte on platforms that would otherwise translate line ends.
  r->_out.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!r->_out) {
    error = path + ": cannot be written";
    return nullptr;
  }
  Json header;
  header["format"] = FORMAT;
  header["version"] = VERSION;
  Json m = Json::object();
  for (auto& [k, v] : meta) m[k] = v;
  header["meta"] = m;
  if (!prefs.is_null()) header["preferences"] = prefs;
  r->_out << header.dump() << '\n';
  // Flushed so that a failed write shows up in the check below and not only at the first frame.
  r->_out.flush();
  if (!r->_out) {
    error = path + ": cannot be written";
    return nullptr;
  }
  // The replay starts from an untouched Input; so does the first diff.
  r->_last = InputFrameState::Capture(Input());
  return r;
}

InputRecorder::~InputRecorder() { Close(); }

// May be called more than once. After it RecordFrame does nothing, since the stream is no longer
// open.
void InputRecorder::Close() {
  if (_out.is_open()) _out.close();
}

void InputRecorder::RecordFrame(float dt, const Input& input) {
  if (_failed || !_out.is_open()) return;
  InputFrameState now = InputFrameState::Capture(input);
  // The replay rebuilds this same base from the lines before, so only differences from it need to
  // be written.
  InputFrameState base = _last.NextFrameBase();
  Json f;
  f["dt"] = Num(dt);
  if (!(now.screen == base.screen)) f["screen"] = Pair(now.screen);
  if (now.held != base.held) f["held"] = KeyList(now.held);
  // The base never has down or up flags set, so leaving the member out means that there were none.
  if (AnySet(now.down)) f["down"] = KeyList(now.down);
  if (AnySet(now.up)) f["up"] = KeyList(now.up);
  if (!(now.mousePosition == base.mousePosition)) f["mouse"] = Pair(now.mousePosition);
  if (!(now.mouseDelta == base.mouseDelta)) f["delta"] = Pair(now.mouseDelta);
  if (now.buttons != base.buttons) f["buttons"] = now.buttons;
  if (now.buttonsDown) f["buttonsDown"] = now.buttonsDown;
  if (now.buttonsUp) f["buttonsUp"] = now.buttonsUp;
  if (now.padHeld != base.padHeld) f["padHeld"] = PadList(now.padHeld);
  if (AnyPad(now.padDown)) f["padDown"] = PadList(now.padDown);
  if (AnyPad(now.padUp)) f["padUp"] = PadList(now.padUp);
  if (now.padAxes != base.padAxes) {
    Json axes = Json::array();
    for (float a : now.padAxes) axes.push_back(Num(a));
    f["padAxes"] = axes;
  }
  if (now.padConnected != base.padConnected) f["padConnected"] = now.padConnected;
  if (now.padInUse != base.padInUse) f["padInUse"] = now.padInUse;
  // A resting finger costs nothing: the base already has it as Stationary with no movement. If one
  // finger moves, the whole list is written again. A finished touch is gone from the next base, so
  // its removal needs no entry either.
  if (!SameTouches(now.touches, base.touches)) {
    Json ts = Json::array();
    for (auto& t : now.touches)
      ts.push_back(Json::array({t.fingerId, Num(t.position.x), Num(t.position.y), Num(t.deltaPosition.x),
                                Num(t.deltaPosition.y), PhaseCode(t.phase)}));
    f["touches"] = ts;
  }
  _out << f.dump() << '\n';
  // Flushed at each frame so that, if the program crashes, the frames before are already out of
  // its buffer.
  _out.flush();
  if (!_out) {
    // Recording stops for good. With a frame missing, later lines would be applied to the wrong
    // base.
    _failed = true;
    Log::Error("Input",
               _path + ": writing the input recording failed; recording stopped at frame " + std::to_string(_frames));
    return;
  }
  // Updated only once the line has been written, so _last matches the last frame in the file.
  _last = std::move(now);
  ++_frames;
}

// ---------------- InputReplay ----------------

std::unique_ptr<InputReplay> InputReplay::Open(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file is not a read error here. It goes on as empty text, and FromText reports it.
  if (in.bad()) {
    error = path + ": cannot be read";
    return nullptr;
  }
  return FromText(ss.str(), path, error);
}

std::unique_ptr<InputReplay> InputReplay::FromText(const std::string& text, const std::string& label,
                                                   std::string& error) {
  std::unique_ptr<InputReplay> r(new InputReplay());
  r->_text = text;
  const std::string& t = r->_text;
  size_t pos = 0;
  int lineNo = 0;
  bool haveHeader = false;
  // Follows the state through the file during the check, since each line makes sense only on top
  // of the ones before. It is kept apart from _state, which playback starts from.
  InputFrameState scratch;
  scratch = InputFrameState::Capture(Input());
  while (pos < t.size()) {
    size_t nl = t.find('\n', pos);
    // The last line may lack its line end. Whether it does decides below between a cut-off frame
    // and a damaged one.
    bool complete = nl != std::string::npos;
    size_t lineEnd = complete ? nl : t.size();
    size_t next = complete ? nl + 1 : t.size();
    std::string line = t.substr(pos, lineEnd - pos);
    ++lineNo;
    // Accepts files whose line ends were turned into "\r\n".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto where = [&] { return label + ": line " + std::to_string(lineNo) + ": "; };
    // Blank lines between frames are skipped but still counted, so the line numbers in messages
    // match the file. Before the header they are an error.
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (!haveHeader) {
        error = where() + "expected the recording header";
        return nullptr;
      }
      pos = next;
      continue;
    }
    Json j = Json::parse(line, nullptr, false);
    if (!haveHeader) {
      // The order of the tests matters: "format" is looked up only once the line is known to be an
      // object that contains it.
      if (j.is_discarded() || !j.is_object() || !j.contains("format") || j["format"] != InputRecorder::FORMAT) {
        error = label + ": not an input recording (the first line must be its header)";
        return nullptr;
      }
      if (!j.contains("version") || !j["version"].is_number_integer()) {
        error = where() + "header without a version";
        return nullptr;
      }
      int version = j["version"].get<int>();
      // Only the exact version is accepted, as neither older nor newer ones are converted.
      if (version != InputRecorder::VERSION) {
        error = where() + "recording version " + std::to_string(version) + " cannot be played (this build plays " +
                std::to_string(InputRecorder::VERSION) + ")";
        return nullptr;
      }
      if (j.contains("meta")) {
        if (!j["meta"].is_object()) {
          error = where() + "\"meta\" must be an object of texts";
          return nullptr;
        }
        for (auto it = j["meta"].begin(); it != j["meta"].end(); ++it) {
          if (!it.value().is_string()) {
            error = where() + "meta \"" + it.key() + "\" must be a text";
            return nullptr;
          }
          r->_meta[it.key()] = it.value().get<std::string>();
        }
      }
      if (j.contains("preferences")) {
        if (!j["preferences"].is_object()) {
          error = where() + "\"preferences\" must be an object (the preferences file the run started from)";
          return nullptr;
        }
        r->_startPreferences = j["preferences"].dump();
      }
      haveHeader = true;
      pos = next;
      // Playback starts at the first line after the header.
      r->_cursor = pos;
      continue;
    }
    // Only an unparsable line without a line end counts as cut off. If it ends in '\n' it is an
    // error, and a last line that parses is a normal frame even without '\n'. The break leaves pos
    // at the start of the cut-off line, which keeps that line out of _end.
    if (j.is_discarded() && !complete) {
      // The run that wrote this stopped in the middle of a line (a crash):
      // everything before it is a whole recording.
      Log::Warning("Input", where() + "the last frame is cut off and is left out");
      break;
    }
    try {
      // Thrown as Bad so that it gets the same file and line prefix as the errors from ReadFrame.
      if (j.is_discarded()) throw Bad{"not valid JSON"};
      float dt = 0;
      InputFrameState s = scratch.NextFrameBase();
      ReadFrame(j, dt, s);
      scratch = std::move(s);
    } catch (const Bad& b) {
      error = where() + b.what;
      return nullptr;
    }
    ++r->_frameCount;
    pos = next;
  }
  // Reached only when the text is empty, because any first line either sets haveHeader or returns
  // an error.
  if (!haveHeader) {
    error = label + ": not an input recording (the file is empty)";
    return nullptr;
  }
  // NextFrame never reads past this point, so it meets only lines that passed the check above.
  r->_end = pos;
  // The same starting state as the recorder's _last, which the first frame line was compared with.
  r->_state = InputFrameState::Capture(Input());
  return r;
}

// A missing key and a key recorded with an empty text both give an empty string.
std::string InputReplay::Meta(const std::string& key) const {
  auto it = _meta.find(key);
  return it == _meta.end() ? std::string() : it->second;
}

// Returns false after the last frame and then leaves dt and input as they were.
bool InputReplay::NextFrame(float& dt, Input& input) {
  while (_cursor < _end) {
    size_t nl = _text.find('\n', _cursor);
    // The last frame may have no line end, in which case it runs up to _end.
    size_t lineEnd = nl == std::string::npos || nl > _end ? _end : nl;
    std::string line = _text.substr(_cursor, lineEnd - _cursor);
    _cursor = lineEnd < _end ? lineEnd + 1 : _end;
    // Has to skip the same blank lines as FromText, as Json::parse would throw on one.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Checked by FromText: this cannot fail.
    Json j = Json::parse(line);
    // The base comes from the replay's own _state and not from the Input, so changes made to the
    // Input in between cannot upset the differences.
    InputFrameState s = _state.NextFrameBase();
    float step = 0;
    ReadFrame(j, step, s);
    _state = std::move(s);
    ++_next;
    dt = step;
    Apply(_state, input);
    return true;
  }
  return false;
}

// Sets the private fields directly, which Input allows through its friend declaration. Setters
// such as KeyDown would work out the down flags and _padInUse anew from whatever the Input held
// before.
void InputReplay::Apply(const InputFrameState& s, Input& input) {
  // The whole state is written, not only the change: whatever else touched
  // the Input since the last frame (a focus loss, say) does not leak in.
  input._held = s.held;
  input._down = s.down;
  input._up = s.up;
  for (int b = 0; b < 3; ++b) {
    // Unpacks the masks that Capture built: with buttons = 5, buttons 0 and 2 are held and button
    // 1 is not.
    input._mouseHeld[b] = (s.buttons >> b) & 1;
    input._mouseDown[b] = (s.buttonsDown >> b) & 1;
    input._mouseUp[b] = (s.buttonsUp >> b) & 1;
  }
  input._mousePosition = s.mousePosition;
  input._mouseDelta = s.mouseDelta;
  input._touches = s.touches;
  input._screen = s.screen;
  input._padHeld = s.padHeld;
  input._padDown = s.padDown;
  input._padUp = s.padUp;
  input._padAxes = s.padAxes;
  input._padConnected = s.padConnected;
  input._padInUse = s.padInUse;
}

}  // namespace engine

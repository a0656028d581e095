#pragma once
// Game controllers through SDL's game controller API: the first pad plugged in
// (at start or later) drives engine::Input's pad state; when it is pulled out
// the next one still connected takes over. Rumble requests made through Input
// are sent to it.
//
// The window backend owns one and hands it every SDL event; without a window
// (a test driving a virtual pad) Pump() polls SDL's events itself.
#include <cstdint>
#include <string>

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Input;

class SdlGamepads {
 public:
  SdlGamepads() = default;
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;
  ~SdlGamepads();

  // Starts SDL's game controller subsystem. False with the reason (the game
  // then plays without pads); pads already plugged in arrive as added events.
  bool Open(std::string& error);
  void Close();
  bool isOpen() const { return _open; }

  // True when the event was a controller's (and has been taken into input).
  bool HandleEvent(const SDL_Event& e, Input& input);
  // Polls every pending SDL event and takes the controllers' ones (no window only).
  void Pump(Input& input);
  // Sends a rumble request waiting in input to the pad.
  void ApplyRumble(Input& input);

  bool connected() const { return _pad != nullptr; }
  const std::string& name() const { return _name; }

 private:
  void OpenPad(int deviceIndex, Input& input);
  void ClosePad(Input& input);
  void ReadWholeState(Input& input);

  bool _open = false;
  _SDL_GameController* _pad = nullptr;
  int32_t _instance = -1;  // joystick instance id of _pad
  std::string _name;
};

}  // namespace engine

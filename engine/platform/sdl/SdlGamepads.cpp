/*
 * Follows one game controller at a time and copies its buttons and sticks into Input. Open starts
 * the SDL subsystem, after which added events lead to OpenPad and removed events to ClosePad,
 * which looks for a replacement. Button and axis events count only when their instance id matches
 * the open pad. Rumble goes the other way, from Input to the pad, in ApplyRumble.
 */
#include "engine/platform/sdl/SdlGamepads.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// SDL's button and axis numbering is the engine's (checked here), so the
// mapping is a cast.
static_assert(SDL_CONTROLLER_BUTTON_A == static_cast<int>(GamepadButton::A));
// These checks sample points of both enums; a mismatch stops the build instead of swapping buttons
// at run time.
static_assert(SDL_CONTROLLER_BUTTON_START == static_cast<int>(GamepadButton::Start));
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DPadRight));
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(GamepadAxis::RightTrigger));

bool ToButton(int sdlButton, GamepadButton& out) {
  if (sdlButton < 0 || sdlButton >= static_cast<int>(GamepadButton::Count)) return false;
  out = static_cast<GamepadButton>(sdlButton);
  return true;
}

// SDL's axes run -32768 to 32767 with y down; the engine's run -1 to 1 with y up.
float ToAxis(int sdlAxis, int16_t value) {
  // Dividing by 32767 makes full right exactly 1, but -32768 would give about -1.00003, hence the
  // lower limit.
  float v = std::max(-1.0f, static_cast<float>(value) / 32767.0f);
  if (sdlAxis == SDL_CONTROLLER_AXIS_LEFTY || sdlAxis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
  return v;
}

}  // namespace

SdlGamepads::~SdlGamepads() { Close(); }

bool SdlGamepads::Open(std::string& error) {
  if (_open) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    const char* e = SDL_GetError();
    error = std::string("SDL's game controller support did not start: ") + (e && *e ? e : "unknown error");
    return false;
  }
  _open = true;
  return true;
}

void SdlGamepads::Close() {
  // The pad is closed while its subsystem is still running. No Input is told of it here, unlike in
  // ClosePad.
  if (_pad) SDL_GameControllerClose(_pad);
  _pad = nullptr;
  _instance = -1;
  _name.clear();
  if (_open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  _open = false;
}

void SdlGamepads::OpenPad(int deviceIndex, Input& input) {
  // While one pad is open, others are left alone; ClosePad scans for them once the current one is
  // gone.
  if (_pad || !SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warning("Input", std::string("a game controller could not be opened: ") + SDL_GetError());
    return;
  }
  _pad = pad;
  // Device indexes shift as pads come and go, so later events are matched by this id, which stays
  // the same while the pad is connected.
  _instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  const char* n = SDL_GameControllerName(pad);
  _name = n ? n : "game controller";
  input.SetGamepadConnected(true);
  ReadWholeState(input);
  Log::Message("Input", "game controller connected: " + _name);
}

void SdlGamepads::ClosePad(Input& input) {
  if (!_pad) return;
  Log::Message("Input", "game controller disconnected: " + _name);
  SDL_GameControllerClose(_pad);
  _pad = nullptr;
  _instance = -1;
  _name.clear();
  // The disconnect is reported before the search below, because OpenPad reports a connection again
  // if it finds another pad.
  input.SetGamepadConnected(false);
  // Another pad still plugged in takes over.
  for (int i = 0, n = SDL_NumJoysticks(); i < n && !_pad; ++i) OpenPad(i, input);
}

void SdlGamepads::ReadWholeState(Input& input) {
  // A pad plugged in with a button already held: the game sees it held, not pressed.
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
    GamepadButton gb;
    if (ToButton(b, gb) && SDL_GameControllerGetButton(_pad, static_cast<SDL_GameControllerButton>(b)))
      input.SetGamepadButton(gb, true);
  }
  for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
    input.SetGamepadAxis(static_cast<GamepadAxis>(a),
                         ToAxis(a, SDL_GameControllerGetAxis(_pad, static_cast<SDL_GameControllerAxis>(a))));
}

bool SdlGamepads::HandleEvent(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(e.cdevice.which, input);  // a device index here
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (e.cdevice.which == _instance) ClosePad(input);  // an instance id here
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      GamepadButton b;
      // Events from other pads are not applied, yet the function still returns true, so the caller
      // does not treat them as something else.
      if (e.cbutton.which == _instance && ToButton(e.cbutton.button, b))
        input.SetGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.which == _instance && e.caxis.axis < static_cast<int>(GamepadAxis::Count))
        input.SetGamepadAxis(static_cast<GamepadAxis>(e.caxis.axis), ToAxis(e.caxis.axis, e.caxis.value));
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

void SdlGamepads::Pump(Input& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, input);
  ApplyRumble(input);
}

void SdlGamepads::ApplyRumble(Input& input) {
  GamepadRumble r;
  // The request is taken before the pad is checked, so one made with no pad connected is dropped
  // here instead of waiting for the next pad.
  if (!input.TakeGamepadRumble(r) || !_pad) return;
  auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
  // Rumble is cut to ten seconds: 0.5 gives 500 ms and 12 gives 10000 ms.
  Uint32 ms = static_cast<Uint32>(std::min(r.seconds, 10.0f) * 1000.0f);
  // Pads without motors say so; that is no fault of the game.
  SDL_GameControllerRumble(_pad, motor(r.lowFrequency), motor(r.highFrequency), ms);
}

}  // namespace engine

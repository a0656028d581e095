#pragma once
// The desktop cursor toggle: a free cursor (visible, kept inside the window,
// for clicking) or a captured one (hidden, locked at the window centre, for
// looking), switched by its on-screen button or the Tab key. The ad flow frees
// a captured cursor while an advertisement shows and captures it again
// afterwards, without touching the toggle's own state. On mobile the toggle
// takes itself off the screen.
//
// Windows with buttons (a question, the die and win windows, the note, the
// camera view, panels) need the cursor whatever the toggle says: each one
// that shows asks for it (RequestFreeCursor, usually through a
// FreeCursorWhileShown on the window) and gives it back when it goes
// (ReleaseFreeCursor). While any request is open the cursor is free; after the
// last one it returns to what the toggle and the ad flow want.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class MouseDisableButton : public engine::Component {
  LO_COMPONENT(MouseDisableButton)
 public:
  static constexpr engine::Color FREE_COLOR{1, 1, 1, 1};
  static constexpr engine::Color CAPTURED_COLOR{0, 1, 0, 1};

  ~MouseDisableButton() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnButtonClick();
  // Frees a captured cursor for a while (the toggle stays as it is).
  void EnableMouse();
  // Captures it again after EnableMouse.
  void DisableMouse();

  // True: the cursor is free.
  bool mouseEnabled() const { return _mouseEnabled; }

  // A window with buttons shows / goes. Calls pair up; counted across windows.
  static void RequestFreeCursor();
  static void ReleaseFreeCursor();
  static int freeCursorRequests() { return s_freeCursorRequests; }

 private:
  // Puts the cursor where the toggle, the ad flow and the windows want it.
  void ApplyCursor();

  static inline int s_freeCursorRequests = 0;
  // The toggle on screen (desktop only; none on mobile or between scenes).
  static inline MouseDisableButton* s_active = nullptr;
  // Freed by the ad flow while the toggle says captured.
  bool _freedForAd = false;
  // Captured by the player while a window wants the cursor free.
  bool _capturedOverWindow = false;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Image> _buttonImage;
  engine::SubscriptionId _clickSubscription = 0;
  bool _mouseEnabled = true;
};

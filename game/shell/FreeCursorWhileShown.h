#pragma once
// Put on a window with buttons (a question's answers, the die and win windows,
// the note, the camera view, a panel): while its object is active the desktop
// cursor is free for clicking and the view does not turn behind it; when it
// goes, the cursor goes back to what the player's toggle says. The window is
// also the one a game controller's d-pad and A / B buttons work while it shows.
#include "engine/scene/Component.h"

class FreeCursorWhileShown : public engine::Component {
  LO_COMPONENT(FreeCursorWhileShown)
 public:
  // Each time the window shows / goes (may run many times).
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool _requested = false;
};

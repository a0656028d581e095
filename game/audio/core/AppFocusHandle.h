#pragma once
// Window focus as two static events. The audio core raises them from the
// engine's application-focus callback, so every listener hears focus changes
// whichever scene is loaded.
#include "engine/core/Event.h"

class AppFocusHandle {
 public:
  static inline engine::Event<> OnFocus;
  static inline engine::Event<> OnUnfocus;
  static void Raise(bool hasFocus) {
    if (hasFocus)
      OnFocus.Raise();
    else
      OnUnfocus.Raise();
  }
};

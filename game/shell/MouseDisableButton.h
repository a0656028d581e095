#pragma once
// The desktop cursor toggle: a free cursor (visible, kept inside the window,
// for clicking) or a captured one (hidden, locked at the window centre, for
// looking), switched by its on-screen button or the Tab key. The ad flow frees
// a captured cursor while an advertisement shows and captures it again
// afterwards, without touching the toggle's own state. On mobile the toggle
// takes itself off the screen.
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

  void OnButtonClick();
  // Frees a captured cursor for a while (the toggle stays as it is).
  void EnableMouse();
  // Captures it again after EnableMouse.
  void DisableMouse();

  // True: the cursor is free.
  bool mouseEnabled() const { return _mouseEnabled; }

 private:
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Image> _buttonImage;
  engine::SubscriptionId _clickSubscription = 0;
  bool _mouseEnabled = true;
};

#pragma once
// An on-screen button that also reports being pressed and let go. A finger
// sliding off the button lets it go, and so does the button being disabled
// while pressed, so a held jump or use never sticks.
#include "engine/core/Event.h"
#include "engine/ui/Button.h"

class ButtonActionsHandler : public engine::Button {
  LO_COMPONENT(ButtonActionsHandler)
 public:
  engine::Event<> PointerDownHandler;
  engine::Event<> PointerUpHandler;

  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  // A drag off the button counts as a release.
  void OnPointerExit(const engine::PointerEventData& e) override;
  // Each time the button stops being active: a press in progress ends.
  void OnDisable() override;

  bool clicked() const { return _clicked; }

 private:
  void Release(const engine::PointerEventData& e);
  bool _clicked = false;
};

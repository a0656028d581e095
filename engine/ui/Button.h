#pragma once
// A clickable control. Its events are raised only while it is interactable:
// onPointerDown when pressed, onPointerUp on release, onPointerExit when the
// pointer leaves it (a finger sliding off), onPointerEnter when it comes over,
// onClick when released over the button that took the press.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  LO_COMPONENT(Button)
 public:
  Event<> onClick;
  Event<> onPointerDown;
  Event<> onPointerUp;
  Event<> onPointerEnter;
  Event<> onPointerExit;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

  // A click from code (a key standing in for the button, a test): raises
  // onClick if the button is interactable.
  void Click();
};

}  // namespace engine

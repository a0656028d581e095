#pragma once
// An interface element that knows whether a finger holds it: pressed sets
// the hold, lifting or sliding off clears it.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "game/ui/HideShow.h"

class HoldButton : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerExitHandler {
  LO_COMPONENT(HoldButton)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;

  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  void OnPointerExit(const engine::PointerEventData& e) override;

  // Finds the show/hide animator on its own object, if not set.
  void Init();
  void ResetHoldState() { isHolding = false; }

  bool IsHolding() const { return isHolding; }
  HideShow* hideShow() const { return _hideShow.Get(); }

  bool isHolding = false;

 private:
  engine::Ref<HideShow> _hideShow;
};

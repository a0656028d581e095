#pragma once
// A close button for a shown-and-hidden panel: a click hides the panel if it
// is showing (the tutorial's rules are left only this way).
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"

class HideShow;

class HideOnClick : public engine::Component {
  LO_COMPONENT(HideOnClick)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Button> _button;
  engine::Ref<HideShow> _panel;
  engine::SubscriptionId _clickSub = 0;
};

#pragma once
// Fades a window in on real time each time it is activated. The die and win
// windows stop the game clock (time scale 0) as they open, so a fade on game
// time would never get past its first frame.
#include "engine/core/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasGroup.h"

class UnscaledFadeIn : public engine::Component {
  LO_COMPONENT(UnscaledFadeIn)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float _duration = 0.6f;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::TweenHandle _tween;
};

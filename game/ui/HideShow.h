#pragma once
// Fades an interface element in and out through the group transparency on its
// own object. Many screens show and hide their parts through it and read isShow.
#include "engine/core/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasGroup.h"

class HideShow : public engine::Component {
  LO_COMPONENT(HideShow)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // Each time the element becomes active: it starts fully transparent.
  void OnEnable() override;
  // Each time it stops being active: running fades and shakes stop where they are.
  void OnDisable() override;

  // Activates the element and fades it in.
  virtual void Show();
  // Fades it out, then deactivates it.
  virtual void Hide();
  // Shakes the element's position for `duration` seconds.
  void Shake(float duration);

  bool isShow() const { return _isShow; }

 protected:
  float _duration = 0.3f;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::TweenHandle _tween;
  engine::TweenHandle _tweenShake;

 private:
  // Reports a missing group when asked to.
  bool FindGroup(bool report);
  bool _isShow = false;
};

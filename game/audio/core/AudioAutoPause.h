#pragma once
// Pauses the audio core while the window has no focus; lives across scene loads.
// A live AudioPauseHandler (which also knows about advertisements) takes precedence.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"

class AudioAutoPause : public engine::Component, public engine::SingleInstance<AudioAutoPause> {
  LO_COMPONENT(AudioAutoPause)
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool isFocused() const { return _isFocused; }

 private:
  void OnFocusGained();
  void OnFocusLost();

  bool _isFocused = true;
  engine::SubscriptionId _focusId = 0, _unfocusId = 0;
  bool _subscribed = false;
};

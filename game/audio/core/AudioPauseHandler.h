#pragma once
// Pauses the audio core while the window has no focus and while an
// advertisement holds the pause; audio comes back only when both are over.
// The ad flow brackets its ads with PauseAudio / UnpauseAudio on Instance().
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"

class AudioPauseHandler : public engine::Component, public engine::SingleInstance<AudioPauseHandler> {
  LO_COMPONENT(AudioPauseHandler)
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void PauseAudio();
  void UnpauseAudio();

  bool isFocused() const { return _isFocused; }
  bool isAds() const { return _isAds; }

 private:
  void OnFocusGained();
  void OnFocusLost();

  bool _isFocused = true;
  bool _isAds = false;
  engine::SubscriptionId _focusId = 0, _unfocusId = 0;
  bool _subscribed = false;
};

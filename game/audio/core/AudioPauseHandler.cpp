/*
 * Combines two reasons for silence, lost focus and a running advertisement, into the single global
 * pause of AudioManagement. Each reason has its own flag, and the one that ends resumes audio only
 * if the other is not active. Focus changes arrive through AppFocusHandle while the component is
 * enabled.
 */
#include "game/audio/core/AudioPauseHandler.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/core/AppFocusHandle.h"
#include "game/audio/core/AudioManagement.h"

LO_REGISTER_COMPONENT(AudioPauseHandler);

void AudioPauseHandler::Awake() {
  if (!TryRegister(this)) engine::SceneObject::Destroy(&gameObject());
}

void AudioPauseHandler::OnEnable() {
  if (Instance() != this) return;  // a duplicate on its way out
  _focusId = AppFocusHandle::OnFocus.Subscribe([this] { OnFocusGained(); });
  _unfocusId = AppFocusHandle::OnUnfocus.Subscribe([this] { OnFocusLost(); });
  _subscribed = true;
}

void AudioPauseHandler::OnDisable() {
  // A duplicate never subscribed, so it has no ids to give back.
  if (!_subscribed) return;
  AppFocusHandle::OnFocus.Unsubscribe(_focusId);
  AppFocusHandle::OnUnfocus.Unsubscribe(_unfocusId);
  _subscribed = false;
}

void AudioPauseHandler::OnDestroy() { Unregister(this); }

void AudioPauseHandler::OnFocusGained() {
  if (_isFocused) return;
  _isFocused = true;
  if (!_isAds)
    if (auto* m = AudioManagement::Instance()) m->Unpause();
}

void AudioPauseHandler::OnFocusLost() {
  if (!_isFocused) return;
  _isFocused = false;
  if (auto* m = AudioManagement::Instance()) m->Pause();
}

void AudioPauseHandler::PauseAudio() {
  if (_isAds) return;
  _isAds = true;
  if (auto* m = AudioManagement::Instance()) m->Pause();
}

void AudioPauseHandler::UnpauseAudio() {
  if (!_isAds) return;
  _isAds = false;
  // If focus is lost during an advertisement, the end of the advertisement leaves audio paused and
  // OnFocusGained resumes it later.
  if (_isFocused)
    if (auto* m = AudioManagement::Instance()) m->Unpause();
}

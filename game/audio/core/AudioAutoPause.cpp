#include "game/audio/core/AudioAutoPause.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/core/AppFocusHandle.h"
#include "game/audio/core/AudioManagement.h"
#include "game/audio/core/AudioPauseHandler.h"

LO_REGISTER_COMPONENT(AudioAutoPause);
// The focus pause exists from the start of a run, whichever scenes are authored.
LO_BEFORE_FIRST_SCENE(AudioAutoPause, [] {
  if (AudioAutoPause::Instance()) return;
  engine::Engine::Get().persistentScene().CreateObject("Audio Auto Pause")->AddComponent<AudioAutoPause>();
});

void AudioAutoPause::Awake() {
  if (!TryRegister(this)) {
    engine::SceneObject::Destroy(&gameObject());
    return;
  }
  gameObject().DontDestroyOnLoad();
}

void AudioAutoPause::OnEnable() {
  if (Instance() != this) return;  // a duplicate on its way out
  _focusId = AppFocusHandle::OnFocus.Subscribe([this] { OnFocusGained(); });
  _unfocusId = AppFocusHandle::OnUnfocus.Subscribe([this] { OnFocusLost(); });
  _subscribed = true;
}

void AudioAutoPause::OnDisable() {
  if (!_subscribed) return;
  AppFocusHandle::OnFocus.Unsubscribe(_focusId);
  AppFocusHandle::OnUnfocus.Unsubscribe(_unfocusId);
  _subscribed = false;
}

void AudioAutoPause::OnDestroy() { Unregister(this); }

// While a scene has an AudioPauseHandler, it decides: it also knows whether an
// advertisement holds the pause, which a focus gain must not end.
static AudioManagement* CoreUnlessHandled() {
  return AudioPauseHandler::Instance() ? nullptr : AudioManagement::Instance();
}

void AudioAutoPause::OnFocusLost() {
  if (!_isFocused) return;
  if (auto* m = CoreUnlessHandled()) m->Pause();
  _isFocused = false;
}

void AudioAutoPause::OnFocusGained() {
  if (_isFocused) return;
  if (auto* m = CoreUnlessHandled()) m->Unpause();
  _isFocused = true;
}

/*
 * Restarts an alpha fade from 0 to 1 on each activation and stops it on deactivation, so the fade
 * does not go on while the window is hidden.
 */
#include "game/ui/UnscaledFadeIn.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiTweens.h"

LO_REGISTER_COMPONENT(UnscaledFadeIn);

using namespace engine;

void UnscaledFadeIn::Fields(FieldVisitor& v) { v("_duration", _duration); }

void UnscaledFadeIn::OnEnable() {
  if (!_canvasGroup) _canvasGroup = gameObject().GetComponent<CanvasGroup>();
  if (!_canvasGroup) {
    Log::Error("UnscaledFadeIn", "'" + gameObject().name + "' has no CanvasGroup to fade");
    return;
  }
  _canvasGroup->SetAlpha(0);
  // An earlier fade must not keep writing alpha beside the new one.
  _tween.Kill();
  _tween = DoFade(*_canvasGroup, 1, _duration).SetUpdate(true);
}

void UnscaledFadeIn::OnDisable() { _tween.Kill(); }

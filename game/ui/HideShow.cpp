#include "game/ui/HideShow.h"

#include "engine/core/Log.h"
#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiTweens.h"

LO_REGISTER_COMPONENT(HideShow);

using namespace engine;

void HideShow::Fields(FieldVisitor& v) { v("_duration", _duration); }

bool HideShow::FindGroup(bool report) {
  if (!_canvasGroup) _canvasGroup = gameObject().GetComponent<CanvasGroup>();
  if (!_canvasGroup && report) {
    Log::Error("HideShow", "'" + gameObject().name + "' has no CanvasGroup to fade");
    return false;
  }
  return static_cast<bool>(_canvasGroup);
}

void HideShow::OnEnable() {
  if (FindGroup(true)) _canvasGroup->SetAlpha(0);
}

void HideShow::OnDisable() {
  _tween.Kill();
  _tweenShake.Kill();
}

void HideShow::Show() {
  _isShow = true;
  gameObject().SetActive(true);
  // A fade still running the other way would otherwise fight this one, and a
  // late Hide would deactivate the element just shown.
  _tween.Kill();
  if (!FindGroup(false)) return;  // reported when it was enabled
  _tween = DoFade(*_canvasGroup, 1, _duration);
}

void HideShow::Hide() {
  _isShow = false;
  _tween.Kill();
  if (!FindGroup(false)) return;
  _tween = DoFade(*_canvasGroup, 0, _duration).OnComplete([this] { gameObject().SetActive(false); });
}

void HideShow::Shake(float duration) {
  // Strength 20 in the plane of the interface, 20 vibrations, 90 degrees of randomness,
  // no snapping, fading out.
  const ShakeSettings settings{{20, 20, 0}, 20, 90, false, true};
  _tweenShake.Kill();
  if (auto* rect = dynamic_cast<RectTransform*>(&transform()))
    _tweenShake = DoShakeAnchorPos(*rect, duration, settings);
  else
    _tweenShake = DoShakePosition(transform(), duration, settings);
}

/*
 * Start builds an endless pulse registered under _tweenName, and enabling or disabling then plays
 * or pauses by that name. Both coroutines wait _delay before touching the image, so it keeps its
 * earlier alpha until then.
 */
#include "game/ui/ImageFlashing.h"

#include "engine/core/Log.h"
#include "engine/core/TweenManager.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiTweens.h"

LO_REGISTER_COMPONENT(ImageFlashing);

using namespace engine;

namespace {
constexpr float LOW_ALPHA = 0.3f;
constexpr float STEP_SECONDS = 1.0f;
}  // namespace

void ImageFlashing::Fields(FieldVisitor& v) {
  v("_tweenName", _tweenName);
  v("_delay", _delay);
  v("_playOnEnable", _playOnEnable);
}

bool ImageFlashing::FindImage() {
  if (!_image) _image = gameObject().GetComponent<Image>();
  if (!_image) Log::Error("ImageFlashing", "'" + gameObject().name + "' has no Image to flash");
  return static_cast<bool>(_image);
}

void ImageFlashing::Start() { StartSequence(StartFlashing()); }

void ImageFlashing::OnEnable() {
  if (_playOnEnable) StartSequence(ResumeFlashing());
}

void ImageFlashing::OnDisable() {
  // Pausing goes by name, not by image, but only this object's image is made transparent.
  TweenManager::Get().Pause(_tweenName);
  if (_image) _image->SetAlpha(0);
}

Sequence ImageFlashing::StartFlashing() {
  co_await Wait(_delay);
  if (!FindImage()) co_return;
  _image->SetAlpha(LOW_ALPHA);
  auto pulse = TweenManager::Get().CreateSequence();
  pulse.Append(DoFade(*_image, 1, STEP_SECONDS)).Append(DoFade(*_image, LOW_ALPHA, STEP_SECONDS));
  // One round takes 2 seconds, 0.3 to 1 and back to 0.3. Since it ends where it began, restarting
  // the loop shows no jump.
  pulse.SetLoops(-1, LoopType::Restart).SetId(_tweenName).SetTarget(_image.Get());
}

Sequence ImageFlashing::ResumeFlashing() {
  co_await Wait(_delay);
  if (!FindImage()) co_return;
  _image->SetAlpha(LOW_ALPHA);
  TweenManager::Get().Play(_tweenName);
}

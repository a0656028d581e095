/*
 * Keeps one loading view alive across scene loads and advances its bar each frame until
 * DestroyView removes it.
 */
#include "game/shell/LoadingView.h"

#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

LO_REGISTER_COMPONENT(LoadingView);

void LoadingView::Fields(FieldVisitor& v) {
  v("_loadingBar", _loadingBar);
  v("_isAutoFill", _isAutoFill);
}

void LoadingView::Awake() {
  if (!TryRegister(this)) {
    SceneObject::Destroy(&gameObject());
    return;
  }
  gameObject().DontDestroyOnLoad();
}

void LoadingView::OnDestroy() { Unregister(this); }

void LoadingView::Update() {
  // The step is per frame, not per second: at about 0.003 on average, an empty bar needs some 300
  // frames to reach the limit.
  if (_isAutoFill) AddValueToLoadingBar(Random::Range(0.001f, 0.005f), AUTO_FILL_LIMIT);
}

void LoadingView::AddValueToLoadingBar(float value, float maxValue) {
  if (!_loadingBar) return;
  // Capped at maxValue: 0.898 + 0.004 gives 0.9, not 0.902.
  _loadingBar->SetFillAmount(std::min(_loadingBar->fillAmount() + value, maxValue));
}

void LoadingView::DestroyView() {
  Unregister(this);
  SceneObject::Destroy(&gameObject());
}

void LoadingView::ShowView() {
  if (!Instance()) ForceRegister(this);
  Instance()->gameObject().SetActive(true);
}

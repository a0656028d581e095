/*
 * Tracks the enabled canvases and converts between screen pixels and canvas units. Enabling,
 * disabling, loading, creating and destroying a canvas each move a shared version, which tells
 * users of the list that their derived data is out of date. Size follows from the screen size
 * divided by a cached scale factor.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

LO_REGISTER_COMPONENT(Canvas);

Canvas::Canvas() { ++s_version; }

Canvas::~Canvas() {
  Unlist();
  ++s_version;
}

void Canvas::OnEnable() {
  s_enabled.push_back(this);
  ++s_version;
}

void Canvas::OnDisable() { Unlist(); }

void Canvas::Unlist() {
  // Counting the erased entries makes a second call harmless, as when the destructor follows
  // OnDisable.
  if (std::erase(s_enabled, this) > 0) ++s_version;
}

void Canvas::Fields(FieldVisitor& v) {
  v("referenceResolution", _referenceResolution);
  v("matchWidthOrHeight", _matchWidthOrHeight);
  v("sortingOrder", _sortingOrder);
  if (v.reading()) {
    // Loading writes the sorting order without its setter, so the version is moved here.
    ++s_version;
    if (_referenceResolution.x <= 0 || _referenceResolution.y <= 0)
      v.context().Fail("referenceResolution must be positive in both directions");
    if (_matchWidthOrHeight < 0 || _matchWidthOrHeight > 1) v.context().Fail("matchWidthOrHeight must be from 0 to 1");
  }
}

void Canvas::Awake() {
  if (!rectTransform())
    Log::Warning("UI", "canvas '" + name() + "' has a plain transform; give the object a rectTransform to draw it");
  // Pointer events and layout need the interface service running.
  UiSystem::Current();
}

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 ref, float match) {
  if (screen.x <= 0 || screen.y <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
  float logW = std::log2(screen.x / ref.x);
  float logH = std::log2(screen.y / ref.y);
  // For a 1920x1080 reference on a 3840x1080 screen the logs are 1 and 0; match 0.5 blends them to
  // 0.5, giving a factor of about 1.41.
  return std::exp2(Lerp(logW, logH, Clamp01(match)));
}

float Canvas::scaleFactor() const {
  // Asked for by every rectangle's placement in every frame: worked out again
  // only when the screen or the settings differ from the last time.
  const Vec2 screen = screenSize();
  if (!(screen == _scaleFor.screen) || !(_referenceResolution == _scaleFor.reference) ||
      _matchWidthOrHeight != _scaleFor.match) {
    _scaleFor = {screen, _referenceResolution, _matchWidthOrHeight,
                 ScaleFactorFor(screen, _referenceResolution, _matchWidthOrHeight)};
  }
  return _scaleFor.scale;
}

Vec2 Canvas::screenSize() const {
  if (_screenSize.x > 0 && _screenSize.y > 0) return _screenSize;
  if (Engine::Exists()) return Engine::Get().input().screenSize();
  // Without an engine a fixed size still gives the scale something positive to work with.
  return {1280, 720};
}

Vec2 Canvas::size() const { return screenSize() / scaleFactor(); }

bool Canvas::isRootCanvas() const {
  // Starts at the parent so this canvas does not find itself; a disabled canvas above still
  // counts, since GetComponent skips only those marked for destruction.
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

}  // namespace engine

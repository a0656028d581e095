#include "game/ads/AdBanner.h"

#include <algorithm>

#include "engine/data/Fields.h"
#include "engine/platform/common/AdServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

LO_REGISTER_COMPONENT(AdBanner);

using namespace engine;

void AdBanner::Fields(FieldVisitor& v) {
  v("_strip", _strip);
  v("_creatives", _creatives);
  v("_keepClearOf", _keepClearOf);
  v("_maxWidth", _maxWidth);
  v("_maxHeight", _maxHeight);
  v("_minHeight", _minHeight);
  v("_margin", _margin);
}

void AdBanner::Start() {
  if (_strip) _strip->gameObject().SetActive(false);
}

bool AdBanner::isShowing() const { return _strip && _strip->gameObject().activeSelf(); }

void AdBanner::LateUpdate() {
  if (!_strip) return;
  auto* services = Engine::Get().FindSubsystem<AdServices>();
  LocalAdNetwork* net = services ? services->localNetwork() : nullptr;
  const bool shown = net && net->bannerVisible();
  if (_strip->gameObject().activeSelf() != shown) _strip->gameObject().SetActive(shown);
  if (!shown) return;
  if (_shownCreative != net->bannerCreative() && !_creatives.empty()) {
    _shownCreative = net->bannerCreative();
    const int n = static_cast<int>(_creatives.size());
    for (int i = 0; i < n; ++i)
      if (_creatives[i]) _creatives[i]->SetActive(i == _shownCreative % n);
  }
  Layout();
}

void AdBanner::LayoutAfresh() {
  _kept.clear();
  _canvasFor = nullptr;
  Layout();
}

void AdBanner::Layout() {
  if (!_strip) return;
  // The strip's canvas changes only with the hierarchy or the canvases.
  RectTransform* strip = _strip.Get();
  const uint64_t hierarchy = SceneObject::HierarchyVersion(), canvases = Canvas::Version();
  if (_canvasFor != strip || _canvasHierarchy != hierarchy || _canvasVersion != canvases) {
    _canvas = strip->rootCanvas();
    _canvasFor = strip;
    _canvasHierarchy = hierarchy;
    _canvasVersion = canvases;
  }
  Canvas* canvas = _canvas;
  if (!canvas) return;
  const float sf = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
  const Vec2 screen = canvas->screenSize();
  const float margin = _margin * sf;
  std::vector<UiRect>& blocked = _blocked;
  blocked.clear();
  // A control's screen rectangle is worked out again only when something it
  // depends on changed (finding that out reads one number at each parent).
  _kept.resize(_keepClearOf.size());
  for (size_t i = 0; i < _keepClearOf.size(); ++i)
    if (RectTransform* r = _keepClearOf[i].Get()) {
      Kept& k = _kept[i];
      const RectTransform::PlacementKey key = r->placementKey();
      if (k.rect != r || !(k.key == key)) k = {r, key, r->screenRect()};
      const UiRect s = k.screen;
      blocked.push_back({s.x - margin, s.y - margin, s.width + 2 * margin, s.height + 2 * margin});
    }

  // As high as it may be under whatever stands over the middle of the bottom edge...
  float w = std::min(_maxWidth * sf, screen.x);
  float h = _maxHeight * sf;
  const float mid = screen.x * 0.5f;
  for (const UiRect& b : blocked)
    if (b.x < mid + w * 0.5f && b.x + b.width > mid - w * 0.5f) h = std::min(h, b.y);
  h = std::max(h, _minHeight * sf);
  // ...then as wide as the gap between the controls left and right of it.
  float left = 0, right = screen.x;
  for (const UiRect& b : blocked) {
    if (b.y >= h) continue;  // above the strip
    if (b.center().x < mid)
      left = std::max(left, b.x + b.width);
    else
      right = std::min(right, b.x);
  }
  w = std::max(0.0f, std::min(w, right - left));
  const float x = std::clamp(mid - w * 0.5f, left, std::max(left, right - w));

  _strip->SetAnchorMin({0, 0});
  _strip->SetAnchorMax({0, 0});
  _strip->SetPivot({0, 0});
  _strip->SetAnchoredPosition({x / sf, 0});
  _strip->SetSizeDelta({w / sf, h / sf});
}

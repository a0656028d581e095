/*
 * Computes where interface rectangles land, with Place as the one rule behind both uses. Queries
 * such as rect and ScreenPlacement walk up the parents when called and need no layout pass first,
 * while ApplyLayout stores the result in the Transform's local position and scale. Either way, an
 * element that is its own root canvas ignores its anchors and takes size and scale from the
 * Canvas. The links to that canvas and to the rect parent are cached, since every walk asks for
 * them.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

LO_REGISTER_COMPONENT(RectTransform);

void RectTransform::Fields(FieldVisitor& v) {
  v("anchorMin", _anchorMin);
  v("anchorMax", _anchorMax);
  v("pivot", _pivot);
  v("anchoredPosition", _anchoredPosition);
  v("sizeDelta", _sizeDelta);
  v("rotation", _localRotation);
  v("scale", _localScale);
  // Loading writes the fields directly, past the setters, so the change has to be announced here.
  if (v.reading()) {
    _localRotation = _localRotation.Normalized();
    LocalChanged();
  }
}

RectTransform::Placement RectTransform::Place(const UiRect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 anchored,
                                              Vec2 sizeDelta) {
  // Example: parent {-100, -50, 200, 100}, anchors (0, 0) to (1, 0.5), pivot (0.5, 0.5), offset
  // (10, 0), size delta (-20, 0). The anchors span (-100, -50) to (100, 0), so the size is (180,
  // 50), the reference point (0, -25), the rect {-90, -25, 180, 50} and the pivot lands at (10,
  // -25).
  Vec2 lo{parent.x + parent.width * aMin.x, parent.y + parent.height * aMin.y};
  Vec2 hi{parent.x + parent.width * aMax.x, parent.y + parent.height * aMax.y};
  Vec2 size = (hi - lo) + sizeDelta;
  Vec2 reference{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
  Placement p;
  p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  p.pivotInParent = reference + anchored;
  return p;
}

namespace {
// The canvas that owns this element as its root, when it is one.
Canvas* OwnRootCanvas(const RectTransform& rt) {
  Canvas* c = rt.gameObject().GetComponent<Canvas>();
  // A canvas nested in another is placed by its anchors like an ordinary element.
  return c && c->isRootCanvas() ? c : nullptr;
}
}  // namespace

const RectTransform::Links& RectTransform::links() const {
  const uint64_t hierarchy = SceneObject::HierarchyVersion(), canvases = Canvas::Version();
  // The links are raw pointers, good only while both counters stand still.
  if (hierarchy != _linksHierarchy || canvases != _linksCanvases) {
    _links.ownRoot = OwnRootCanvas(*this);
    // Null also when the parent is a plain Transform.
    _links.rectParent = dynamic_cast<const RectTransform*>(parent());
    _linksHierarchy = hierarchy;
    _linksCanvases = canvases;
  }
  return _links;
}

UiRect RectTransform::rect() const {
  if (Canvas* c = links().ownRoot) {
    Vec2 s = c->size();
    return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
  }
  const RectTransform* p = links().rectParent;
  // Without a rect parent the zero rectangle makes the anchors irrelevant, and the size is simply
  // sizeDelta.
  UiRect parentRect = p ? p->rect() : UiRect{};
  return Place(parentRect, _anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta).rect;
}

Vec2 RectTransform::PivotInParent() const {
  if (Canvas* c = links().ownRoot) {
    // Screen pixels here, unlike the canvas units in rect(): a root canvas sits in screen space.
    Vec2 s = c->screenSize();
    return {_pivot.x * s.x, _pivot.y * s.y};
  }
  const RectTransform* p = links().rectParent;
  UiRect parentRect = p ? p->rect() : UiRect{};
  return Place(parentRect, _anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta).pivotInParent;
}

void RectTransform::ScreenPlacement(UiRect& r, Mat4& toScreen) const {
  if (Canvas* c = links().ownRoot) {
    Vec2 size = c->size();
    r = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    float sf = c->scaleFactor();
    Vec2 s = c->screenSize();
    // With pivot 0.5, scale factor 2, a 1920-pixel screen and a canvas 960 wide, the left edge at
    // -480 maps to -960 + 960 = 0.
    toScreen = Mat4::TRS({_pivot.x * s.x, _pivot.y * s.y, 0}, Quat::Identity(), {sf, sf, 1});
    return;
  }
  const RectTransform* p = links().rectParent;
  UiRect parentRect{};
  // Fills in the parent's rectangle and matrix together; the product below relies on toScreen
  // already holding the parent's matrix.
  if (p) p->ScreenPlacement(parentRect, toScreen);
  Placement placed = Place(parentRect, _anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta);
  r = placed.rect;
  // x and y come from the fresh placement, not from _localPosition, which may be out of date until
  // the next layout. Depth, rotation and scale have no other source than the Transform.
  Mat4 local = Mat4::TRS({placed.pivotInParent.x, placed.pivotInParent.y, _localPosition.z}, _localRotation, _localScale);
  if (p)
    toScreen = toScreen * local;
  else if (Transform* t = parent())
    toScreen = t->localToWorldMatrix() * local;
  else
    toScreen = local;
}

Mat4 RectTransform::LocalToScreenMatrix() const {
  UiRect r;
  Mat4 m;
  ScreenPlacement(r, m);
  return m;
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  // Goes on to the top instead of stopping at the first hit, so the outermost canvas wins over
  // nested ones.
  for (const Transform* t = this; t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  UiRect r;
  Mat4 m;
  ScreenPlacement(r, m);
  out[0] = m.MultiplyPoint({r.x, r.y, 0});
  out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
  out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vec3, 4> c;
  GetWorldCorners(c.data());
  return c;
}

UiRect RectTransform::screenRect() const {
  auto c = GetWorldCorners();
  // Starting from a real corner keeps the origin out of the bounds.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

RectTransform::PlacementKey RectTransform::placementKey() const {
  // The same walk as ScreenPlacement.
  PlacementKey k;
  k.hierarchy = SceneObject::HierarchyVersion();
  k.canvases = Canvas::Version();
  for (const RectTransform* r = this;;) {
    // The largest stamp stands for the whole chain, so a change shows only if its new stamp
    // exceeds the others on the path.
    k.stamp = std::max(k.stamp, r->changeStamp());
    if (Canvas* c = r->links().ownRoot) {
      k.screen = c->screenSize();
      k.scale = c->scaleFactor();
      return k;
    }
    const RectTransform* p = r->links().rectParent;
    if (!p) {
      // ScreenPlacement multiplies by this plain parent's world matrix, so its movement must alter
      // the key too.
      if (const Transform* t = r->parent()) k.topWorld = t->worldVersion();
      return k;
    }
    r = p;
  }
}

UiRect RectTransform::canvasRect() const {
  UiRect s = screenRect();
  Canvas* c = rootCanvas();
  float sf = c ? c->scaleFactor() : 1;
  // Avoids dividing by zero; the result is then in pixels.
  if (sf <= 0) sf = 1;
  return {s.x / sf, s.y / sf, s.width / sf, s.height / sf};
}

Vec2 RectTransform::ScreenToLocal(Vec2 p) const {
  Vec3 l = LocalToScreenMatrix().Inverse().MultiplyPoint({p.x, p.y, 0});
  return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 p) const { return rect().Contains(ScreenToLocal(p)); }

void RectTransform::ApplyLayout() {
  if (links().ownRoot) {
    // A root canvas never reads the parent rectangle, so an empty one will do.
    ApplyLayout(UiRect{});
    return;
  }
  const RectTransform* p = links().rectParent;
  ApplyLayout(p ? p->rect() : UiRect{});
}

RectTransform::Placement RectTransform::ApplyLayout(const UiRect& parentRect) {
  if (Canvas* c = links().ownRoot) {
    Vec2 s = c->screenSize();
    float sf = c->scaleFactor();
    SetLaidOut({_pivot.x * s.x, _pivot.y * s.y, _localPosition.z}, {sf, sf, 1});
    Vec2 size = c->size();
    // Reads _localPosition back, so this must come after SetLaidOut has stored the pivot.
    return {{-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y}, {_localPosition.x, _localPosition.y}};
  }
  return ApplyLayoutInParent(parentRect);
}

RectTransform::Placement RectTransform::ApplyLayoutInParent(const UiRect& parentRect) {
  _laidOutIn = parentRect;
  Placement p = Place(parentRect, _anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta);
  // Passes the element's own scale through unchanged; only a root canvas has its scale replaced by
  // the layout.
  SetLaidOut({p.pivotInParent.x, p.pivotInParent.y, _localPosition.z}, _localScale);
  return p;
}

void RectTransform::SetLaidOut(Vec3 position, Vec3 scale) {
  // The layout runs every frame; only a real move makes the world values stale.
  if (position == _localPosition && scale == _localScale) return;
  _localPosition = position;
  _localScale = scale;
  LocalChanged();
}

}  // namespace engine

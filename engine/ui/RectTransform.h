#pragma once
// The transform of an interface element: a rectangle placed inside its parent's
// rectangle by anchors, a pivot, an offset from the anchors and a size delta.
//
//   anchorMin/anchorMax  fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right);
//                        equal anchors pin a point, different ones stretch
//   sizeDelta            size minus the distance between the anchors (the size, for pinned anchors)
//   pivot                the point (fractions of this rectangle) that the offset places,
//                        and that rotation and scale turn around
//   anchoredPosition     offset of the pivot from the anchor reference point
//
// Units are canvas units; the root canvas maps them to screen pixels. The layout
// writes the pivot's place into the Transform's local position (and the canvas
// root's scale), so position()/localToWorldMatrix() of an interface element are
// screen pixels after each layout pass. Move elements through anchoredPosition:
// a local position set directly is overwritten by the next layout.
#include <array>

#include "engine/scene/Transform.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;

class RectTransform : public Transform {
  LO_COMPONENT(RectTransform)
 public:
  void Fields(FieldVisitor& v) override;

  // Setting a value it already has leaves the layout alone.
  Vec2 anchorMin() const { return _anchorMin; }
  void SetAnchorMin(Vec2 v) { Set(_anchorMin, v); }
  Vec2 anchorMax() const { return _anchorMax; }
  void SetAnchorMax(Vec2 v) { Set(_anchorMax, v); }
  Vec2 pivot() const { return _pivot; }
  void SetPivot(Vec2 v) { Set(_pivot, v); }
  Vec2 anchoredPosition() const { return _anchoredPosition; }
  void SetAnchoredPosition(Vec2 v) { Set(_anchoredPosition, v); }
  Vec2 sizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(Vec2 v) { Set(_sizeDelta, v); }

  // The rectangle in its own space (canvas units, origin at the pivot).
  UiRect rect() const;
  // Where the pivot sits in the parent's space (origin at the parent's pivot).
  Vec2 PivotInParent() const;
  // The rectangle in canvas units from the root canvas's bottom-left corner
  // (bounds of the corners, so rotation widens it).
  UiRect canvasRect() const;
  // The same in screen pixels.
  UiRect screenRect() const;
  // Everything screenRect depends on beyond plain arithmetic: equal keys,
  // equal rectangles. Costs a walk up the parents reading a number at each,
  // instead of a matrix at each.
  struct PlacementKey {
    uint64_t hierarchy = 0, canvases = 0, stamp = 0, topWorld = 0;
    Vec2 screen;
    float scale = 0;
    bool operator==(const PlacementKey&) const = default;
  };
  PlacementKey placementKey() const;
  // Corners in screen pixels, clockwise from the bottom-left: bottom-left,
  // top-left, top-right, bottom-right (rotation and scale included).
  std::array<Vec3, 4> GetWorldCorners() const;
  void GetWorldCorners(Vec3 out[4]) const;
  // Is a screen point inside the rectangle (rotation and scale respected)?
  bool ContainsScreenPoint(Vec2 screenPos) const;
  // Screen point to this element's own space (origin at the pivot).
  Vec2 ScreenToLocal(Vec2 screenPos) const;

  // This element's space to screen pixels, derived from the layout alone.
  Mat4 LocalToScreenMatrix() const;
  // The root canvas this element belongs to, or null.
  Canvas* rootCanvas() const;

  // The pure rule: where a child lands in a parent rectangle.
  struct Placement {
    UiRect rect;         // the child's own rectangle (origin at its pivot)
    Vec2 pivotInParent;  // where its pivot sits in the parent's space
  };
  static Placement Place(const UiRect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                         Vec2 sizeDelta);

  // Writes the layout into the Transform (local position, and the scale of a
  // root canvas). The interface system calls this every frame, parents first.
  void ApplyLayout();
  // The same with the parent's rectangle already known; returns the placement.
  Placement ApplyLayout(const UiRect& parentRect);
  // The same for an element known not to be a root canvas (the interface's
  // walk down a canvas), without looking for one.
  Placement ApplyLayoutInParent(const UiRect& parentRect);
  // The parent rectangle of the last ApplyLayoutInParent: with the same
  // rectangle and nothing marked stale below, laying out again changes nothing.
  const UiRect& laidOutIn() const { return _laidOutIn; }

 private:
  void SetLaidOut(Vec3 position, Vec3 scale);
  void Set(Vec2& field, Vec2 v) {
    if (field == v) return;
    field = v;
    LayoutChanged();
  }
  // The rectangle and the matrix to the screen in one walk up the parents
  // (asking for each on its own repeats the walk above at every level).
  void ScreenPlacement(UiRect& rect, Mat4& toScreen) const;
  // The canvas this element is the root of (or null) and the rect parent (or
  // null), found again only when the hierarchy or the canvases change: each
  // costs a type check per component, and layout asks for them every frame.
  struct Links {
    Canvas* ownRoot = nullptr;
    const RectTransform* rectParent = nullptr;
  };
  const Links& links() const;
  mutable Links _links;
  mutable uint64_t _linksHierarchy = 0, _linksCanvases = 0;
  Vec2 _anchorMin{0.5f, 0.5f};
  Vec2 _anchorMax{0.5f, 0.5f};
  Vec2 _pivot{0.5f, 0.5f};
  Vec2 _anchoredPosition;
  Vec2 _sizeDelta{100, 100};
  UiRect _laidOutIn;
};

}  // namespace engine

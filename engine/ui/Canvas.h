#pragma once
// The root of an interface: a full-screen rectangle whose units scale with the
// screen so that a layout made for the reference resolution fits every screen.
// The scale factor blends the width and height ratios logarithmically:
//   factor = (screenW / refW)^(1 - match) * (screenH / refH)^match
// so match 0 keeps widths, 1 keeps heights and 0.5 splits the difference.
// Canvases draw in order of sortingOrder, then in hierarchy order; a canvas
// inside another canvas is laid out and drawn as part of the outer one.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
  LO_COMPONENT(Canvas)
 public:
  // Made and freed canvases count as changes too: elements keep which canvas
  // is theirs until the version moves.
  Canvas();
  ~Canvas() override;
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  Vec2 referenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(Vec2 r) { _referenceResolution = r; }
  float matchWidthOrHeight() const { return _matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float m) { _matchWidthOrHeight = Clamp01(m); }
  int sortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int o) {
    if (o != _sortingOrder) ++s_version;
    _sortingOrder = o;
  }

  static float ScaleFactorFor(Vec2 screenSize, Vec2 referenceResolution, float matchWidthOrHeight);
  // Screen pixels per canvas unit for the current screen size.
  float scaleFactor() const;
  // The screen this canvas covers, in pixels: set by the interface system each
  // frame; until then the engine's input screen size.
  Vec2 screenSize() const;
  void SetScreenSize(Vec2 s) { _screenSize = s; }
  // The canvas rectangle in canvas units.
  Vec2 size() const;
  // True when no canvas sits above this one.
  bool isRootCanvas() const;
  RectTransform* rectTransform() const;

  // Every canvas that is enabled on an active object right now, in no
  // particular order, and a count that changes with that list or any
  // canvas's sorting order: the interface keeps its draw order from them
  // instead of searching the scenes every frame.
  static const std::vector<Canvas*>& Enabled() { return s_enabled; }
  static uint64_t Version() { return s_version; }

 private:
  void Unlist();
  static inline std::vector<Canvas*> s_enabled;
  static inline uint64_t s_version = 1;

  Vec2 _referenceResolution{1920, 1080};
  float _matchWidthOrHeight = 0.5f;
  int _sortingOrder = 0;
  Vec2 _screenSize;
  struct ScaleFor {
    Vec2 screen{-1, -1}, reference;
    float match = -1;
    float scale = 1;
  };
  mutable ScaleFor _scaleFor;  // the last scale worked out and what it was for
};

}  // namespace engine

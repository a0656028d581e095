#pragma once
// Base of everything an interface draws (images, texts). A graphic fills its
// RectTransform's rectangle; it is drawn when its object is active in the
// hierarchy under a root canvas. raycastTarget makes it catch the pointer.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRect.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  // Warns about a graphic under a canvas that has no rectangle to fill.
  void Awake() override;

  Color color() const { return _color; }
  void SetColor(Color c) { _color = c; }
  // Shorthand for the colour's alpha (fades keep the colour).
  float alpha() const { return _color.a; }
  void SetAlpha(float a) { _color.a = a; }
  bool raycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool v) { _raycastTarget = v; }
  // Multiplied into the colour when drawn: buttons show pressed and disabled
  // states with it, leaving the colour game code sets alone.
  Color tint() const { return _tint; }
  void SetTint(Color c) { _tint = c; }

  // Null when the object has a plain Transform (then nothing is drawn).
  RectTransform* rectTransform() const;

  // Appends this graphic's triangles in its own space (origin at the pivot,
  // canvas units) to out.vertices and sets out.texture. Colours include the
  // colour and tint, not the canvas groups' alpha.
  virtual void Populate(const UiRect& rect, UiBatch& out) = 0;

 protected:
  Color DrawColor() const { return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a}; }
  Color _color{1, 1, 1, 1};
  bool _raycastTarget = true;
  Color _tint{1, 1, 1, 1};
};

// Two triangles for an axis-aligned quad. uvMin is the bottom-left corner's uv.
void AppendQuad(std::vector<UiVertex>& out, Vec2 min, Vec2 max, Vec2 uvBottomLeft, Vec2 uvTopRight, Color c);

}  // namespace engine

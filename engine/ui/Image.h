#pragma once
// A coloured rectangle, optionally textured with a sprite (or a camera's
// render target), drawn whole or partly filled:
//   Horizontal  fills from the left (origin 0) or right (1)
//   Vertical    fills from the bottom (origin 0) or top (1)
//   Radial360   sweeps around the centre from the bottom (origin 0), right (1),
//               top (2) or left (3), clockwise or not; the progress ring.
// Fill angles are measured on the rectangle mapped to a square, so a quarter
// of the fill always ends at an edge's middle and an eighth at a corner.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  LO_COMPONENT(Image)
 public:
  static constexpr int ORIGIN_BOTTOM = 0, ORIGIN_RIGHT = 1, ORIGIN_TOP = 2, ORIGIN_LEFT = 3;  // radial
  static constexpr int ORIGIN_HORIZONTAL_LEFT = 0, ORIGIN_HORIZONTAL_RIGHT = 1;
  static constexpr int ORIGIN_VERTICAL_BOTTOM = 0, ORIGIN_VERTICAL_TOP = 1;

  void Fields(FieldVisitor& v) override;
  void Awake() override;

  const Sprite& sprite() const { return _sprite; }
  void SetSprite(const Sprite& s);
  ImageType type() const { return _type; }
  void SetType(ImageType t) { _type = t; }
  FillMethod fillMethod() const { return _fillMethod; }
  void SetFillMethod(FillMethod m) { _fillMethod = m; }
  int fillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(int o) { _fillOrigin = o; }
  bool fillClockwise() const { return _fillClockwise; }
  void SetFillClockwise(bool c) { _fillClockwise = c; }
  float fillAmount() const { return _fillAmount; }
  void SetFillAmount(float f) { _fillAmount = Clamp01(f); }
  // A camera's render target to show instead of a sprite (empty: none).
  const std::string& renderTarget() const { return _renderTarget; }
  void SetRenderTarget(const std::string& name) { _renderTarget = name; }

  void Populate(const UiRect& rect, UiBatch& out) override;

  // The radial fill of rect as a triangle fan from its centre; uv spans
  // uvBottomLeft..uvTopRight over the rectangle.
  static void AppendRadialFill(std::vector<UiVertex>& out, const UiRect& rect, float fill, int origin, bool clockwise,
                               Vec2 uvBottomLeft, Vec2 uvTopRight, Color c);

 private:
  Sprite _sprite;
  ImageType _type = ImageType::Simple;
  FillMethod _fillMethod = FillMethod::Radial360;
  int _fillOrigin = ORIGIN_BOTTOM;
  bool _fillClockwise = true;
  float _fillAmount = 1;
  std::string _renderTarget;
};

}  // namespace engine

LO_ENUM_NAMES(engine::ImageType, "Simple", "Filled");
LO_ENUM_NAMES(engine::FillMethod, "Horizontal", "Vertical", "Radial360");

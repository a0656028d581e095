/*
 * Turns an image component into textured triangles. Populate first picks the texture and the uv
 * corners that put it upright, then emits a whole quad, a cropped quad or a radial fan, depending
 * on type and fill method. A render target takes precedence over a sprite, and with neither the
 * white texture leaves the plain colour. The radial fan works on a square from -1 to 1 and is
 * stretched to the rectangle at the end.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiSystem.h"

namespace engine {

LO_REGISTER_COMPONENT(Image);

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", _sprite);
  v("imageType", _type);  // "type" names the component class in scene data
  v("fillMethod", _fillMethod);
  v("fillOrigin", _fillOrigin);
  v("fillClockwise", _fillClockwise);
  v("fillAmount", _fillAmount);
  v("renderTarget", _renderTarget);
  if (v.reading()) {
    // Checked after the fields are read, since the limit depends on the fill method: four starting
    // sides for radial, two ends for the others.
    int maxOrigin = _fillMethod == FillMethod::Radial360 ? 3 : 1;
    if (_fillOrigin < 0 || _fillOrigin > maxOrigin)
      v.context().Fail("fillOrigin must be from 0 to " + std::to_string(maxOrigin) + " for this fill method");
    _fillAmount = Clamp01(_fillAmount);
  }
}

void Image::Awake() {
  Graphic::Awake();
  // Resolving the sprite now reports a missing file when the scene loads.
  if (!_sprite.empty()) _sprite.id();
}

void Image::SetSprite(const Sprite& s) {
  _sprite = s;
  if (!_sprite.empty()) _sprite.id();
}

namespace {
// The point where a ray from the centre of the square [-1,1]^2 at this angle
// leaves it.
Vec2 SquareBoundary(float degrees) {
  float a = degrees * DEG2RAD;
  float c = std::cos(a), s = std::sin(a);
  // Dividing by the larger component puts it on the edge: 30 degrees gives (0.87, 0.5), which
  // becomes (1, 0.58). Sine and cosine are never both zero, so m is not either.
  float m = std::max(std::fabs(c), std::fabs(s));
  return {c / m, s / m};
}
}  // namespace

void Image::AppendRadialFill(std::vector<UiVertex>& out, const UiRect& rect, float fill, int origin, bool clockwise,
                             Vec2 uvBL, Vec2 uvTR, Color c) {
  fill = Clamp01(fill);
  if (fill <= 0) return;
  static constexpr float kStart[] = {-90, 0, 90, 180};  // bottom, right, top, left
  // Wraps origins outside 0 to 3, which SetFillOrigin lets through: 5 becomes 1 and -1 becomes 3.
  const float start = kStart[((origin % 4) + 4) % 4];
  const float dir = clockwise ? -1.0f : 1.0f;
  const float sweep = fill * 360.0f;

  // Sweep offsets of the points on the boundary: start, the corners passed, end.
  std::vector<float> offsets{0};
  std::vector<float> corners;
  for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
    // How far the sweep turns before it meets this corner. Adding 720 keeps fmod's input positive.
    // Clockwise from the bottom (-90), the corner at 225 gives -315 + 720 = 405, so 45.
    float t = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
    // Corners at the very start or end are left out, as they would add a triangle without area.
    if (t > 1e-4f && t < sweep - 1e-4f) corners.push_back(t);
  }
  // The corners were tested in angle order, which is not the order the sweep passes them in.
  std::sort(corners.begin(), corners.end());
  offsets.insert(offsets.end(), corners.begin(), corners.end());
  // A clockwise quarter from the bottom has offsets 0, 45 and 90: two triangles, ending at the
  // middle of the left edge.
  offsets.push_back(sweep);

  Vec2 half = rect.size() * 0.5f;
  Vec2 centre = rect.center();
  // Maps a point of the square to the rectangle and, by the same proportion, to the uv span, so
  // the picture stays put while the fill moves over it.
  auto vertex = [&](Vec2 q) {
    Vec2 p{centre.x + q.x * half.x, centre.y + q.y * half.y};
    Vec2 uv{uvBL.x + (q.x + 1) * 0.5f * (uvTR.x - uvBL.x), uvBL.y + (q.y + 1) * 0.5f * (uvTR.y - uvBL.y)};
    return UiVertex{p, uv, c};
  };
  UiVertex mid = vertex({0, 0});
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    UiVertex a = vertex(SquareBoundary(start + dir * offsets[i]));
    UiVertex b = vertex(SquareBoundary(start + dir * offsets[i + 1]));
    // Keep every triangle counter-clockwise whichever way the fill turns.
    if (clockwise)
      out.insert(out.end(), {mid, b, a});
    else
      out.insert(out.end(), {mid, a, b});
  }
}

void Image::Populate(const UiRect& rect, UiBatch& out) {
  Vec2 uvBL{0, 0}, uvTR{1, 1};
  out.texture = UiSystem::WHITE_TEXTURE;
  if (!_renderTarget.empty()) {
    // Render targets keep the GL row order: their first row is the bottom.
    out.texture = UiSystem::RenderTargetId(_renderTarget);
  } else if (!_sprite.empty()) {
    int id = _sprite.id();
    if (id != UiSystem::WHITE_TEXTURE) {
      out.texture = id;
      // Image files start at the top row.
      uvBL = {0, 1};
      uvTR = {1, 0};
    }
  }
  // The texture is already set here, even if no triangles follow.
  if (rect.width <= 0 || rect.height <= 0) return;
  Color c = DrawColor();
  if (_type == ImageType::Simple) {
    AppendQuad(out.vertices, rect.min(), rect.max(), uvBL, uvTR, c);
    return;
  }
  float f = Clamp01(_fillAmount);
  if (f <= 0) return;
  switch (_fillMethod) {
    case FillMethod::Horizontal: {
      Vec2 lo = rect.min(), hi = rect.max();
      Vec2 uvLo = uvBL, uvHi = uvTR;
      // Position and uv are cut by the same share, so the picture is cropped, not squeezed: a
      // quarter fill of a 200 wide rectangle from the right covers its last 50 units with u from
      // 0.75 to 1.
      if (_fillOrigin == ORIGIN_HORIZONTAL_RIGHT) {
        lo.x = hi.x - rect.width * f;
        uvLo.x = uvTR.x - (uvTR.x - uvBL.x) * f;
      } else {
        hi.x = lo.x + rect.width * f;
        uvHi.x = uvBL.x + (uvTR.x - uvBL.x) * f;
      }
      AppendQuad(out.vertices, lo, hi, uvLo, uvHi, c);
      break;
    }
    case FillMethod::Vertical: {
      Vec2 lo = rect.min(), hi = rect.max();
      Vec2 uvLo = uvBL, uvHi = uvTR;
      // This also holds for the flipped v of sprites: a quarter from the top runs from v 0.25 up
      // to 0, the top quarter of the file.
      if (_fillOrigin == ORIGIN_VERTICAL_TOP) {
        lo.y = hi.y - rect.height * f;
        uvLo.y = uvTR.y - (uvTR.y - uvBL.y) * f;
      } else {
        hi.y = lo.y + rect.height * f;
        uvHi.y = uvBL.y + (uvTR.y - uvBL.y) * f;
      }
      AppendQuad(out.vertices, lo, hi, uvLo, uvHi, c);
      break;
    }
    case FillMethod::Radial360:
      AppendRadialFill(out.vertices, rect, f, _fillOrigin, _fillClockwise, uvBL, uvTR, c);
      break;
  }
}

}  // namespace engine

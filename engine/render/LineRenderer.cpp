/*
 * Turns a list of points into a camera-facing strip of vertex pairs, and keeps the enabled lines
 * in a shared list for whoever draws them. Points are stored as given; the object's transform is
 * applied when WorldPositions or BuildRibbon reads them, and only if useWorldSpace is false. The
 * ribbon depends on the eye position, so each camera needs its own build.
 */
#include "engine/render/LineRenderer.h"

#include "engine/data/Fields.h"
#include "engine/render/RenderList.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(LineRenderer);

LineRenderer::LineRenderer() {
  // Lines are guides and markers: they glow in the dark rather than take light.
  material.unlit = true;
  material.transparent = true;
  material.color = {1.0f, 0.85f, 0.3f, 0.9f};
}

void LineRenderer::Fields(FieldVisitor& v) {
  v("positions", _positions);
  v("width", width);
  v("useWorldSpace", useWorldSpace);
  v("pattern", pattern);
  v("tiling", tiling);
  material.Fields(v);
  if (v.reading() && width < 0) v.context().Fail("width must not be negative");
}

void LineRenderer::OnEnable() { RenderList<LineRenderer>::Add(this); }
void LineRenderer::OnDisable() { RenderList<LineRenderer>::Remove(this); }
// Removes the line here too, so that the shared list does not depend on OnDisable having run
// before destruction.
LineRenderer::~LineRenderer() { RenderList<LineRenderer>::Remove(this); }

const std::vector<LineRenderer*>& LineRenderer::activeLines() { return RenderList<LineRenderer>::Items(); }

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) _positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? _positions[static_cast<size_t>(index)] : Vec3{};
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return _positions;
  std::vector<Vec3> r;
  Mat4 m = transform().localToWorldMatrix();
  for (Vec3 p : _positions) r.push_back(m.MultiplyPoint(p));
  return r;
}

std::vector<LineVertex> LineRenderer::BuildRibbon(Vec3 eye) const {
  std::vector<LineVertex> out;
  std::vector<Vec3> pts;
  BuildRibbon(eye, out, pts);
  return out;
}

void LineRenderer::BuildRibbon(Vec3 eye, std::vector<LineVertex>& out, std::vector<Vec3>& pts) const {
  out.clear();
  pts.assign(_positions.begin(), _positions.end());
  if (!useWorldSpace) {
    Mat4 m = transform().localToWorldMatrix();
    for (Vec3& p : pts) p = m.MultiplyPoint(p);
  }
  // One point has no direction to widen across, so the result is the empty list cleared above.
  if (pts.size() < 2) return;
  float u = 0;
  float half = width * 0.5f;
  for (size_t i = 0; i < pts.size(); ++i) {
    // Tangent: average of the neighbouring segments (a mitre without the spike
    // control).
    Vec3 prev = i > 0 ? pts[i] - pts[i - 1] : Vec3{};
    Vec3 next = i + 1 < pts.size() ? pts[i + 1] - pts[i] : Vec3{};
    Vec3 tangent = (prev.Normalized() + next.Normalized()).Normalized();
    // The two directions cancel where the line doubles back, as with (1,0,0) then (-1,0,0). The
    // outgoing segment then decides, or the incoming one if the next point coincides with this
    // one.
    if (tangent.SqrLength() < 1e-6f) tangent = next.SqrLength() > 0 ? next.Normalized() : prev.Normalized();
    // With tiling 2, two points 3 units apart get u 0 and 6. Lengths are measured after the
    // transform, so scaling the object adds repeats rather than stretching them.
    if (i > 0) u += prev.Length() * tiling;
    Vec3 toEye = (eye - pts[i]).Normalized();
    Vec3 side = Cross(tangent, toEye).Normalized();
    // Seen end on, the line has no sideways direction from the eye, so the up axis stands in; a
    // vertical line fails that as well and takes the right vector.
    if (side.SqrLength() < 1e-6f) side = Cross(tangent, Vec3::Up()).Normalized();
    if (side.SqrLength() < 1e-6f) side = Vec3::Right();
    out.push_back({pts[i] - side * half, {u, 0}});
    out.push_back({pts[i] + side * half, {u, 1}});
  }
}

}  // namespace engine

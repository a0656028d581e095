#pragma once
// A flat ribbon through a list of points that always faces the camera, with
// an optional procedural pattern (dashes or arrows) repeated along its length.
// Scroll the pattern by changing material.mainTextureOffset.x (the guide line
// does this every frame), or set material.uvScroll for a steady flow.
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

enum class LinePattern { Solid, Dashes, Arrows };

// One vertex of the ribbon as built for a camera.
struct LineVertex {
  Vec3 position;
  Vec2 uv;  // u along the line in pattern repeats (before the offset), v across
            // 0..1
};

class LineRenderer : public Component {
  LO_COMPONENT(LineRenderer)
 public:
  LineRenderer();
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  ~LineRenderer() override;

  int positionCount() const { return static_cast<int>(_positions.size()); }
  void SetPositionCount(int n) { _positions.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  // Out-of-range indices are ignored (and read as the origin).
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::vector<Vec3> points) { _positions = std::move(points); }
  const std::vector<Vec3>& positions() const { return _positions; }
  // The points in world space (useWorldSpace false: through the object's
  // transform).
  std::vector<Vec3> WorldPositions() const;

  // Triangle strip pairs (two vertices per point) facing a camera at `eye`.
  // u counts pattern repeats from the first point: length x `tiling`.
  std::vector<LineVertex> BuildRibbon(Vec3 eye) const;
  // The same into lists the caller keeps (`points` is scratch space).
  void BuildRibbon(Vec3 eye, std::vector<LineVertex>& out, std::vector<Vec3>& points) const;

  float width = 0.15f;
  bool useWorldSpace = true;
  LinePattern pattern = LinePattern::Arrows;
  float tiling = 2;  // pattern repeats per metre
  Material material;

  static const std::vector<LineRenderer*>& activeLines();

 private:
  std::vector<Vec3> _positions;
};

}  // namespace engine

LO_ENUM_NAMES(engine::LinePattern, "solid", "dashes", "arrows");

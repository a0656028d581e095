/*
 * Generates the built-in shapes as indexed triangle lists and converts between shape types and
 * their scene data names. Primitive picks the segment counts, and the helpers append vertices and
 * triangles to one MeshData through AddVertex and AddTriangle. Round shapes other than the torus
 * are a profile swept around Y by Lathe, with Cap closing flat ends. Bounds are not kept up to
 * date while vertices are added, so RecalculateBounds has to run last.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {
constexpr int kSegments = 24;  // around the Y axis
constexpr int kRings = 16;     // pole to pole on a sphere
constexpr int kTube = 12;      // around a torus's tube

// Indexed by the value of PrimitiveType in both directions, so the order here must match the enum.
const char* const kNames[] = {"box", "plane", "quad", "sphere", "cylinder", "cone", "capsule", "torus"};

// Corners are not shared between faces, because each face needs its own normal and uv there: 6
// faces x 4 vertices gives 24.
void Box(MeshData& m) {
  // One face per axis direction; u runs along `right`, v along `up`.
  struct Face {
    Vec3 n, right, up;
  };
  const Face faces[] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const Face& f : faces) {
    Vec3 c = f.n * 0.5f;
    uint16_t a = m.AddVertex(c - f.right * 0.5f - f.up * 0.5f, f.n, {0, 0});
    uint16_t b = m.AddVertex(c + f.right * 0.5f - f.up * 0.5f, f.n, {1, 0});
    uint16_t d = m.AddVertex(c + f.right * 0.5f + f.up * 0.5f, f.n, {1, 1});
    uint16_t e = m.AddVertex(c - f.right * 0.5f + f.up * 0.5f, f.n, {0, 1});
    m.AddTriangle(a, b, d);
    m.AddTriangle(a, d, e);
  }
}

// Right x up must equal n, or the triangles face away from their normal. For the plane, (1,0,0) x
// (0,0,-1) = (0,1,0).
void Quad(MeshData& m, Vec3 n, Vec3 right, Vec3 up) {
  uint16_t a = m.AddVertex(-right * 0.5f - up * 0.5f, n, {0, 0});
  uint16_t b = m.AddVertex(right * 0.5f - up * 0.5f, n, {1, 0});
  uint16_t c = m.AddVertex(right * 0.5f + up * 0.5f, n, {1, 1});
  uint16_t d = m.AddVertex(-right * 0.5f + up * 0.5f, n, {0, 1});
  m.AddTriangle(a, b, c);
  m.AddTriangle(a, c, d);
}

// A surface of revolution around Y from a profile of (radius, y) points with
// their normals in the (r, y) plane; the profile runs bottom to top.
struct ProfilePoint {
  float r, y, nr, ny, v;
};
// Appends (segments + 1) vertices per profile point, then joins neighbouring rows. The last column
// repeats the first position with u = 1, so the texture does not run backwards across the seam. A
// full-detail sphere has 17 rows of 25, so 425 vertices.
void Lathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  uint16_t base = static_cast<uint16_t>(m.positions.size());
  for (const ProfilePoint& p : profile)
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / segments;
      // Angle runs so that u grows counter-clockwise seen from above.
      float a = u * 2 * PI;
      float cx = std::sin(a), cz = std::cos(a);
      Vec3 n{cx * p.nr, p.ny, cz * p.nr};
      m.AddVertex({cx * p.r, p.y, cz * p.r}, n.Normalized(), {u, p.v});
    }
  const int row = segments + 1;
  for (size_t i = 0; i + 1 < profile.size(); ++i)
    for (int s = 0; s < segments; ++s) {
      // Here a and b lie on the lower row, c and d right above them. With base 0, row 25, i = 1
      // and s = 2 they are 27, 28, 52 and 53.
      uint16_t a = static_cast<uint16_t>(base + i * row + s), b = static_cast<uint16_t>(a + 1);
      uint16_t c = static_cast<uint16_t>(a + row), d = static_cast<uint16_t>(c + 1);
      // Skip triangles that collapse at a pole (zero radius rows).
      if (profile[i].r > 1e-6f) m.AddTriangle(a, b, d);
      if (profile[i + 1].r > 1e-6f) m.AddTriangle(a, d, c);
    }
}

// A fan around a centre vertex. The rim gets its own vertices instead of reusing Lathe's, since
// the normal turns sharply from side to cap.
void Cap(MeshData& m, float y, float r, bool up, int segments) {
  Vec3 n{0, up ? 1.0f : -1.0f, 0};
  uint16_t centre = m.AddVertex({0, y, 0}, n, {0.5f, 0.5f});
  uint16_t first = static_cast<uint16_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = static_cast<float>(s) / segments * 2 * PI;
    float x = std::sin(a), z = std::cos(a);
    m.AddVertex({x * r, y, z * r}, n, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
  }
  for (int s = 0; s < segments; ++s) {
    auto a = static_cast<uint16_t>(first + s), b = static_cast<uint16_t>(first + s + 1);
    // The rim runs counter-clockwise seen from above, so the lower cap swaps two corners to face
    // down.
    if (up)
      m.AddTriangle(centre, a, b);
    else
      m.AddTriangle(centre, b, a);
  }
}

// Gives steps + 1 points, both ends included; steps must be at least 1 because it divides. With
// -90 to 90 degrees in 16 steps and radius 0.5, point 8 sits at angle 0 with r = 0.5 and y = cy.
std::vector<ProfilePoint> Arc(float cy, float r, float fromDeg, float toDeg, int steps, float v0, float v1) {
  std::vector<ProfilePoint> pts;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / steps;
    float a = (fromDeg + (toDeg - fromDeg) * t) * DEG2RAD;  // -90 = bottom pole
    float nr = std::cos(a), ny = std::sin(a);
    // Rounding can make the cosine at a pole slightly negative; clamping keeps the radius small
    // enough for Lathe to recognise the pole.
    pts.push_back({std::max(0.0f, nr * r), cy + ny * r, nr, ny, v0 + (v1 - v0) * t});
  }
  return pts;
}

void Torus(MeshData& m, int segments, int tube) {
  // The outer radius is 0.375 + 0.125 = 0.5, which gives the outer diameter of 1.
  const float R = 0.375f, r = 0.125f;
  for (int s = 0; s <= segments; ++s) {
    float u = static_cast<float>(s) / segments, a = u * 2 * PI;
    Vec3 dir{std::sin(a), 0, std::cos(a)};
    for (int t = 0; t <= tube; ++t) {
      float v = static_cast<float>(t) / tube, b = v * 2 * PI;
      // The minus sign makes v start at the outer rim and run downwards first, which is why the
      // triangles below are ordered a, c, b and a, d, c to face outwards.
      Vec3 n = dir * std::cos(b) + Vec3{0, -std::sin(b), 0};
      m.AddVertex(dir * R + n * r, n, {u, v});
    }
  }
  const int row = tube + 1;
  for (int s = 0; s < segments; ++s)
    for (int t = 0; t < tube; ++t) {
      auto a = static_cast<uint16_t>(s * row + t), b = static_cast<uint16_t>(a + row);
      auto c = static_cast<uint16_t>(b + 1), d = static_cast<uint16_t>(a + 1);
      m.AddTriangle(a, c, b);
      m.AddTriangle(a, d, c);
    }
}
}  // namespace

uint16_t MeshData::AddVertex(Vec3 p, Vec3 n, Vec2 uv) {
  // Checked before anything is appended, so positions, normals and uvs keep equal lengths when it
  // throws. The highest index handed out is 65534.
  if (positions.size() >= 65535) throw std::length_error("mesh has more vertices than 16-bit indices can address");
  positions.push_back(p);
  normals.push_back(n);
  uvs.push_back(uv);
  return static_cast<uint16_t>(positions.size() - 1);
}

void MeshData::AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

void MeshData::RecalculateBounds() {
  if (positions.empty()) {
    bounds = {};
    return;
  }
  // Starts from a real vertex rather than zero, which would stretch the box of an off-centre mesh
  // to the origin.
  Vec3 mn = positions[0], mx = positions[0];
  for (Vec3 p : positions) {
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  }
  bounds = Bounds::FromMinMax(mn, mx);
}

MeshData MeshData::Primitive(PrimitiveType type, int detail) {
  MeshData m;
  // Each step of detail halves the segments and rings.
  const int div = 1 << std::clamp(detail, 0, 2);
  // Detail is clamped to 0..2, so the coarsest mesh has 24 / 4 = 6 segments, 4 rings and 3 tube
  // steps.
  const int segments = kSegments / div, rings = kRings / div, tube = kTube / div;
  switch (type) {
    case PrimitiveType::Box:
      Box(m);
      break;
    case PrimitiveType::Plane:
      Quad(m, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
      break;
    case PrimitiveType::Quad:
      Quad(m, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
      break;
    case PrimitiveType::Sphere:
      Lathe(m, Arc(0, 0.5f, -90, 90, rings, 0, 1), segments);
      break;
    case PrimitiveType::Cylinder:
      Lathe(m, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, segments);
      Cap(m, 1, 0.5f, true, segments);
      Cap(m, -1, 0.5f, false, segments);
      break;
    case PrimitiveType::Cone: {
      // Side normals lean up by the slope: radius 0.5 over height 1.
      float nr = 1.0f, ny = 0.5f;
      // The side runs (-0.5, 1) in the (r, y) plane, and (1, 0.5) is perpendicular to it: -0.5 +
      // 0.5 = 0. Lathe normalizes it.
      Lathe(m, {{0.5f, -0.5f, nr, ny, 0}, {0.0f, 0.5f, nr, ny, 1}}, segments);
      Cap(m, -0.5f, 0.5f, false, segments);
      break;
    }
    case PrimitiveType::Capsule: {
      auto bottom = Arc(-0.5f, 0.5f, -90, 0, rings / 2, 0, 0.25f);
      auto top = Arc(0.5f, 0.5f, 0, 90, rings / 2, 0.75f, 1);
      // Nothing builds the straight wall explicitly: Lathe joins the last bottom point at y = -0.5
      // to the first top point at y = 0.5, covering v 0.25 to 0.75.
      bottom.insert(bottom.end(), top.begin(), top.end());
      Lathe(m, bottom, segments);
      break;
    }
    case PrimitiveType::Torus:
      Torus(m, segments, tube);
      break;
  }
  m.RecalculateBounds();
  return m;
}

// The match is exact and case-sensitive; an unknown name gives nullopt, which leaves the error
// message to the caller.
std::optional<PrimitiveType> MeshData::PrimitiveFromName(const std::string& name) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) return static_cast<PrimitiveType>(i);
  return std::nullopt;
}

const char* MeshData::PrimitiveName(PrimitiveType type) { return kNames[static_cast<size_t>(type)]; }

std::string MeshData::PrimitiveNames() {
  std::string s;
  for (const char* n : kNames) s += (s.empty() ? "" : ", ") + std::string(n);
  return s;
}

}  // namespace engine

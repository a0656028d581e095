#pragma once
// Triangle meshes on the CPU side: the built-in primitives that scene data
// names
// ("box", "sphere", ...), generated in code so no model files are needed.
// Sizes (local units, centred on the origin):
//   box 1 x 1 x 1; plane 1 x 1 in XZ facing +Y; quad 1 x 1 in XY facing +Z;
//   sphere diameter 1; cylinder diameter 1, height 2 (Y); capsule diameter 1,
//   height 2 (Y); cone base diameter 1 at y = -0.5, tip at y = 0.5;
//   torus outer diameter 1, tube diameter 0.25, lying in XZ.
// Triangles wind counter-clockwise seen from outside (GL's front face).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

enum class PrimitiveType { Box, Plane, Quad, Sphere, Cylinder, Cone, Capsule, Torus };

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint16_t> indices;  // triangle list
  Bounds bounds;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }

  // `detail` 0 is the full mesh; each step up halves the segments and rings
  // of the round primitives (1 and 2: for things seen small; boxes, planes and
  // quads stay as they are).
  static MeshData Primitive(PrimitiveType type, int detail = 0);
  // Whether a coarser detail makes a different (smaller) mesh of this type.
  static bool HasCoarserDetail(PrimitiveType type) {
    return type != PrimitiveType::Box && type != PrimitiveType::Plane && type != PrimitiveType::Quad;
  }
  // Names as scene data writes them: "box", "plane", "quad", "sphere",
  // "cylinder", "cone", "capsule", "torus".
  static std::optional<PrimitiveType> PrimitiveFromName(const std::string& name);
  static const char* PrimitiveName(PrimitiveType type);
  // Every primitive name, for error messages.
  static std::string PrimitiveNames();

  // Appends a vertex and returns its index.
  uint16_t AddVertex(Vec3 p, Vec3 n, Vec2 uv);
  void AddTriangle(uint16_t a, uint16_t b, uint16_t c);
  void RecalculateBounds();
};

}  // namespace engine

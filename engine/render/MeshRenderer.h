#pragma once
// Draws one of the built-in primitive meshes (see MeshData.h for their sizes)
// with its own material, at its object's transform. Scene data:
//   { "type": "MeshRenderer", "mesh": "box", "color": "#3a3f44", "emission":
//   [0,0,0],
//     "texture": "rt:Camera1", "unlit": true, ... }
// The material's fields sit directly in the component (see Material.h).
#include "engine/render/Bounds.h"
#include "engine/render/LightPickTable.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshRenderer : public Component {
  LO_COMPONENT(MeshRenderer)
 public:
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;

  PrimitiveType mesh = PrimitiveType::Box;
  Material material;
  // Throws a shadow from shadow-casting lights (opaque things only).
  bool castShadows = true;

  // The CPU copy of a primitive, shared by every renderer that draws it.
  static const MeshData& SharedMesh(PrimitiveType type);
  Bounds localBounds() const { return SharedMesh(mesh).bounds; }
  Bounds worldBounds() const;
  static const std::vector<MeshRenderer*>& activeRenderers();

  // What the renderer keeps between frames for this draw (not scene data).
  struct FrameCache {
    Mat4 model;
    Bounds bounds;        // world box
    int stillFrames = -1; // frames the world matrix has kept (-1: not drawn yet)
    LightPickTable::Entry lights;
  };
  FrameCache frameCache;
};

}  // namespace engine

#pragma once
// Draws one of the built-in primitive meshes (see MeshData.h for their sizes)
// with its own material, at its object's transform. Scene data:
//   { "type": "MeshRenderer", "mesh": "box", "color": "#3a3f44", "emission":
//   [0,0,0],
//     "texture": "rt:Camera1", "unlit": true, ... }
// The material's fields sit directly in the component (see Material.h).
// A mesh out of a model file instead of a primitive:
//   { "type": "MeshRenderer", "model": "models/props.glb", "modelMesh": "ColaCup" }
// draws that mesh in its own coordinates (the file's node transforms are not
// applied), with the model's picture and colour under the material's colour
// when the material names no texture. If the model cannot be had (one error
// names it) nothing is drawn: the object and its collider stay.
#include "engine/render/Bounds.h"
#include "engine/render/LightPickTable.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/render/ModelMeshes.h"
#include "engine/scene/Component.h"

namespace engine {

struct StaticBatch;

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
  std::string model;      // asset path of a .glb; empty draws the primitive
  std::string modelMesh;  // the mesh's name inside it

  // The model's mesh, loaded on first use; null for a primitive or a model that cannot be had.
  const ModelMeshEntry* modelEntry() const;
  // What is drawn: the model's mesh (empty if it cannot be had), or the primitive.
  const MeshData& meshData() const;

  // The CPU copy of a primitive, shared by every renderer that draws it.
  static const MeshData& SharedMesh(PrimitiveType type);
  Bounds localBounds() const { return meshData().bounds; }
  Bounds worldBounds() const;
  static const std::vector<MeshRenderer*>& activeRenderers();

  // What the renderer keeps between frames for this draw (not scene data).
  struct FrameCache {
    Mat4 model;
    Bounds bounds;        // world box
    int stillFrames = -1; // frames the world matrix has kept (-1: not drawn yet)
    LightPickTable::Entry lights;
    uint64_t lookKey = 0;          // material, layer and lights, as StaticBatches compares them
    int steadyFrames = -1;         // frames lookKey has kept (-1: not seen yet)
    StaticBatch* batch = nullptr;  // the merged set it is drawn in this frame, or none
  };
  FrameCache frameCache;

 private:
  mutable const ModelMeshEntry* _modelEntry = nullptr;
  mutable bool _modelLooked = false;
};

}  // namespace engine

#pragma once
// Still meshes that look alike, drawn as one. Opaque meshes that have kept
// still for a while and share their material, layer and lights (the same
// picks of the LightPickTable), and stand near each other, are merged once, in world space, into one
// vertex list per such set, which the renderer draws with one call instead of
// one per mesh. A member that moves, changes its look or its lights, or is
// switched off leaves its set in that very frame (the set is merged again
// without it, or drawn no more); it joins again once it has kept still and
// unchanged for a while. Nothing changes on screen: a set is drawn with the
// material and lights each of its members would get on its own.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/GlMesh.h"
#include "engine/render/MeshData.h"

namespace engine {

class LightPickTable;
class MeshRenderer;

struct StaticBatch {
  std::vector<MeshRenderer*> members;  // this frame's, in the renderers' order
  // Every member's triangles in world space; the renderer empties it (and
  // `mergedCoarse`) once uploaded, until the set is merged again.
  MeshData merged;
  // The same with round primitives at detail 1 (MeshData::Primitive), for a
  // set whose members all show small; only when it has a round primitive.
  MeshData mergedCoarse;
  bool hasCoarse = false;              // it has a round primitive
  Bounds bounds;                       // world box of them all
  int layer = 0;
  uint64_t version = 0;  // new whenever `merged` is made again
  // The renderer's upload of `merged` and `mergedCoarse` (made and kept by the renderer).
  std::unique_ptr<GlMesh> gpu, gpuCoarse;
  uint64_t gpuVersion = 0;

  // The member whose material and lights the set is drawn with (all share them).
  MeshRenderer& look() const { return *members.front(); }

  // Kept by StaticBatches.
  size_t vertices = 0;     // this frame's members' vertices
  uint64_t signature = 0;  // of what `merged` holds
  int idleFrames = 0;      // frames without members
};

class StaticBatches {
 public:
  // Frames a mesh must keep its look and lights before it joins a set (a
  // flickering sign stays out while it flickers).
  static constexpr int STEADY_FRAMES = 30;
  // A set holds at most this many vertices (16-bit indices); the rest draw alone.
  static constexpr size_t MAX_VERTICES = 65535;
  // Members of one set have their centres in one square of this side (metres).
  static constexpr float CELL_SIZE = 8.0f;

  // Once a frame, once each renderer's frame cache holds this frame's matrix,
  // box and still frames and the light table has read this frame's lights.
  // Renderers still for `stillFrames` frames or more may join a set; at the
  // start of a scene, what it starts with counts as steady.
  void Update(const std::vector<MeshRenderer*>& renderers, LightPickTable& lights, int stillFrames, bool sceneStart);
  // The sets drawn this frame: two members or more (a lone mesh draws on its own).
  const std::vector<StaticBatch*>& batches() const { return _drawn; }
  // Merges made since the start (each a set made again).
  uint64_t merges() const { return _merges; }

 private:
  void Merge(StaticBatch& b);
  static void Append(MeshData& into, const MeshData& d, const Mat4& model);

  std::unordered_map<uint64_t, std::unique_ptr<StaticBatch>> _byKey;
  std::vector<StaticBatch*> _drawn;
  std::vector<uint64_t> _idle;
  uint64_t _merges = 0;
};

}  // namespace engine

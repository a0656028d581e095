#pragma once
// Static meshes out of model files (.glb among the assets), for MeshRenderer's
// "model" and "modelMesh" fields. Each file is read once and kept for the run;
// each mesh is turned into one MeshData (every primitive of it, merged) with
// its first material's base colour and picture. A missing or broken file, or a
// mesh the file does not hold, is one error naming it; the renderer then draws
// nothing for it.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace engine {

struct ModelImage;

struct ModelMeshEntry {
  MeshData data;
  Color baseColor{1, 1, 1, 1};
  const ModelImage* image = nullptr;  // the base colour picture, or none
  std::string imageKey;               // names the picture in the texture cache
  bool doubleSided = false;
};

class ModelMeshes {
 public:
  // The mesh, or null (after one logged error) if it cannot be had.
  static const ModelMeshEntry* Find(const std::string& file, const std::string& mesh);
  // Forgets every file (tests that write fixture files under the same name).
  static void Clear();
};

}  // namespace engine

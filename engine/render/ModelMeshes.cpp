/*
 * Loads model files on demand and turns their meshes into single triangle lists, caching both
 * files and meshes by name. Find resolves and reads the file, Merge joins the mesh's primitives,
 * and the result is stored even when it is null, so failures are not retried. Entries point at
 * images inside the cached model, so the two must live and be cleared together.
 */
#include "engine/render/ModelMeshes.h"

#include <optional>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/data/GltfModel.h"

namespace engine {
namespace {

struct FileEntry {
  std::optional<GltfModel> model;  // none: the file could not be read
  std::map<std::string, std::unique_ptr<ModelMeshEntry>> meshes;  // null: not in the file
};

std::map<std::string, FileEntry>& Files() {
  static std::map<std::string, FileEntry> files;
  return files;
}

// Every primitive of the mesh in one list of triangles (16-bit indices, as the
// renderer's meshes have); false with the reason if it does not fit.
bool Merge(const GltfModel& model, const ModelMesh& mesh, ModelMeshEntry& out, std::string& why) {
  for (const ModelPrimitive& p : mesh.primitives) {
    size_t base = out.data.positions.size();
    // Refused up front so that AddVertex does not throw halfway: 60000 vertices plus 6000 more
    // would be 66000.
    if (base + p.positions.size() > 65535) {
      why = "has more than 65535 vertices";
      return false;
    }
    for (size_t i = 0; i < p.positions.size(); ++i) {
      Vec3 n = i < p.normals.size() ? p.normals[i] : Vec3{0, 1, 0};
      Vec2 uv = i < p.uvs.size() ? p.uvs[i] : Vec2{0, 0};
      out.data.AddVertex(p.positions[i], n, uv);
    }
    // All indices are checked before any is narrowed to 16 bits and shifted by base. With base
    // 100, index 3 becomes 103.
    for (uint32_t index : p.indices)
      if (index >= p.positions.size()) {
        why = "has a triangle past its vertices";
        return false;
      }
    // One or two indices left over after the last full triangle are ignored.
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3)
      out.data.AddTriangle(static_cast<uint16_t>(base + p.indices[i]), static_cast<uint16_t>(base + p.indices[i + 1]),
                           static_cast<uint16_t>(base + p.indices[i + 2]));
    // Primitives with a valid material keep overwriting colour and sidedness until one supplies an
    // image; after that the look is settled.
    if (out.imageKey.empty() && p.material >= 0 && p.material < static_cast<int>(model.materials.size())) {
      const ModelMaterial& m = model.materials[static_cast<size_t>(p.material)];
      out.baseColor = m.baseColor;
      out.doubleSided = m.doubleSided;
      if (m.baseColorImage >= 0 && m.baseColorImage < static_cast<int>(model.images.size())) {
        out.image = &model.images[static_cast<size_t>(m.baseColorImage)];
        // Built from file and image index, so meshes of one file that use the same image share a
        // key.
        out.imageKey = "model:" + model.file + "#" + std::to_string(m.baseColorImage);
      }
    }
  }
  if (out.data.indices.empty()) {
    why = "has no triangles";
    return false;
  }
  out.data.RecalculateBounds();
  return true;
}

}  // namespace

const ModelMeshEntry* ModelMeshes::Find(const std::string& file, const std::string& mesh) {
  // Only the first request for a file finds it fresh; later ones reuse the model, or the empty
  // slot a failed load left.
  auto [it, fresh] = Files().try_emplace(file);
  FileEntry& f = it->second;
  if (fresh) {
    if (std::optional<std::string> path = Assets::Resolve(file))
      f.model = GltfModel::TryLoad(*path);
    else
      Log::Error("Model", file + ": no such model file among the assets");
  }
  if (!f.model) return nullptr;
  auto m = f.meshes.find(mesh);
  if (m != f.meshes.end()) return m->second.get();
  std::unique_ptr<ModelMeshEntry> entry;
  int index = f.model->FindMesh(mesh);
  if (index < 0) {
    Log::Error("Model", file + ": no mesh \"" + mesh + "\" in it");
  } else {
    entry = std::make_unique<ModelMeshEntry>();
    std::string why;
    if (!Merge(*f.model, f.model->meshes[static_cast<size_t>(index)], *entry, why)) {
      Log::Error("Model", file + ": the mesh \"" + mesh + "\" " + why);
      // Merge may have filled part of the entry before failing, so it is discarded and null is
      // cached instead.
      entry.reset();
    }
  }
  return f.meshes.emplace(mesh, std::move(entry)).first->second.get();
}

// Pointers that Find returned are invalid after this and must be looked up again.
void ModelMeshes::Clear() { Files().clear(); }

}  // namespace engine

/*
 * Connects an object to the mesh it draws, which is either a shared primitive or a mesh out of a
 * model file. A non-empty model name takes precedence over the primitive. Model meshes are looked
 * up on first use, and the bounds come from whichever mesh meshData returns, so asking for bounds
 * can trigger the load.
 */
#include "engine/render/MeshRenderer.h"

#include <array>
#include <memory>

#include "engine/data/Fields.h"
#include "engine/render/RenderList.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::Fields(FieldVisitor& v) {
  std::string name = MeshData::PrimitiveName(mesh);
  v("mesh", name);
  if (v.reading()) {
    auto t = MeshData::PrimitiveFromName(name);
    if (!t) v.context().Fail("unknown mesh \"" + name + "\" (expected one of " + MeshData::PrimitiveNames() + ")");
    mesh = *t;
  }
  material.Fields(v);
  v("castShadows", castShadows);
  // When writing, a renderer without a model leaves both keys out; when reading they are always
  // visited.
  if (v.reading() || !model.empty()) {
    v("model", model);
    v("modelMesh", modelMesh);
  }
  if (v.reading()) {
    if (!model.empty() && modelMesh.empty()) v.context().Fail("\"model\" needs a \"modelMesh\" naming the mesh in it");
    // The names may have changed, so the remembered lookup is dropped.
    _modelLooked = false;
    _modelEntry = nullptr;
  }
}

const ModelMeshEntry* MeshRenderer::modelEntry() const {
  // A separate flag is needed because null is also a valid result: a failed lookup is remembered
  // and not repeated on each call.
  if (!_modelLooked) {
    _modelLooked = true;
    _modelEntry = model.empty() ? nullptr : ModelMeshes::Find(model, modelMesh);
  }
  return _modelEntry;
}

const MeshData& MeshRenderer::meshData() const {
  if (model.empty()) return SharedMesh(mesh);
  static const MeshData nothing;
  const ModelMeshEntry* e = modelEntry();
  return e ? e->data : nothing;
}

void MeshRenderer::OnEnable() { RenderList<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { RenderList<MeshRenderer>::Remove(this); }
MeshRenderer::~MeshRenderer() { RenderList<MeshRenderer>::Remove(this); }

const std::vector<MeshRenderer*>& MeshRenderer::activeRenderers() { return RenderList<MeshRenderer>::Items(); }

const MeshData& MeshRenderer::SharedMesh(PrimitiveType type) {
  // One slot per PrimitiveType, filled on first request; a new type needs a larger array, or at()
  // throws.
  static std::array<std::unique_ptr<MeshData>, 8> cache;
  auto& slot = cache.at(static_cast<size_t>(type));
  if (!slot) slot = std::make_unique<MeshData>(MeshData::Primitive(type));
  return *slot;
}

Bounds MeshRenderer::worldBounds() const { return localBounds().Transformed(transform().localToWorldMatrix()); }

}  // namespace engine

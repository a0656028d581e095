/*
 * Applies a mesh selection and a clip to the referenced renderer on enable, and undoes only the
 * meshes on disable.
 */
#include "engine/render/SkinnedModelSwitch.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/render/SkinnedModelRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(SkinnedModelSwitch);

void SkinnedModelSwitch::Fields(FieldVisitor& v) {
  v("renderer", renderer);
  v("meshes", meshes);
  v("clip", clip);
  v("loop", loop);
  v("fade", fade);
}

void SkinnedModelSwitch::OnEnable() {
  SkinnedModelRenderer* r = renderer.Get();
  if (!r) {
    Log::Error("Model", "'" + gameObject().name + "' has a SkinnedModelSwitch without a renderer");
    return;
  }
  // Passing this ties the mesh change to this switch; OnDisable hands over the same pointer to
  // undo it.
  if (!meshes.empty()) r->ShowMeshes(meshes, this);
  if (!clip.empty()) r->Play(clip, fade, loop);
}

// A null renderer is skipped without logging.
void SkinnedModelSwitch::OnDisable() {
  if (SkinnedModelRenderer* r = renderer.Get())
    if (!meshes.empty()) r->RestoreMeshes(this);
}

}  // namespace engine

#pragma once
// Changes what a skinned model shows while this object is active: other
// meshes (a visitor's monster form), a clip (a pose of the creature's stage),
// or both. Scene data, on the object that is switched on and off:
//   { "type": "SkinnedModelSwitch", "renderer": "body", "meshes": ["Monster"],
//     "clip": "Pose3", "loop": false, "fade": 0.25 }
// When it goes inactive the meshes go back to the renderer's own, unless
// another switch changed them since; a clip stays until someone plays another.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class SkinnedModelRenderer;

class SkinnedModelSwitch : public Component {
  LO_COMPONENT(SkinnedModelSwitch)
 public:
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  Ref<SkinnedModelRenderer> renderer;
  std::vector<std::string> meshes;  // empty leaves the meshes alone
  std::string clip;                 // empty leaves the clip alone
  bool loop = true;
  float fade = 0.25f;
};

}  // namespace engine

#pragma once
// A highlight shell around the meshes of its object and its children: a band
// of `width` pixels in `color` just outside their silhouette, drawn over the
// scene where the thing itself is visible. Switch it with SetEnabled; it
// starts switched off (a highlight is lit only when something asks for it),
// unless scene data says "enabled": true.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Outline : public Component {
  LO_COMPONENT(Outline)
 public:
  Outline() { SetEnabled(false); }
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  ~Outline() override;

  Color color{1.0f, 0.78f, 0.25f, 1};
  float width = 4;  // pixels at the reference height of 720 (scaled with the screen)

  static const std::vector<Outline*>& activeOutlines();
};

}  // namespace engine

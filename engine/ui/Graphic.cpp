/*
 * Holds what drawn interface components share: their saved fields, the check for a rectangle to
 * fill, and the quad builder that turns two corners into six vertices.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Fields(FieldVisitor& v) {
  v("color", _color);
  v("raycastTarget", _raycastTarget);
}

void Graphic::Awake() {
  if (!rectTransform() && gameObject().GetComponentInParent<Canvas>())
    Log::Warning("UI", std::string(TypeName()) + " on '" + name() +
                           "' is under a canvas but has a plain transform; give the object a rectTransform to draw it");
}

// The cast gives null for a plain transform, which Awake relies on for its warning.
RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

// The uv corners need not ascend: passing a uvBL.y above uvTR.y flips the picture, as Image does
// for sprites.
void AppendQuad(std::vector<UiVertex>& out, Vec2 min, Vec2 max, Vec2 uvBL, Vec2 uvTR, Color c) {
  UiVertex bl{{min.x, min.y}, {uvBL.x, uvBL.y}, c};
  UiVertex br{{max.x, min.y}, {uvTR.x, uvBL.y}, c};
  UiVertex tr{{max.x, max.y}, {uvTR.x, uvTR.y}, c};
  UiVertex tl{{min.x, max.y}, {uvBL.x, uvTR.y}, c};
  // Counter-clockwise, so a renderer may keep back-face culling on.
  out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

}  // namespace engine

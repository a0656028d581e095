#include "engine/ui/CanvasGroup.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Fields(FieldVisitor& v) {
  v("alpha", _alpha);
  v("interactable", _interactable);
  v("blocksRaycasts", _blocksRaycasts);
  if (v.reading()) _alpha = Clamp01(_alpha);
}

CanvasGroup::Effective CanvasGroup::For(const SceneObject& obj) {
  Effective e;
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      e.alpha *= g->_alpha;
      e.interactable = e.interactable && g->_interactable;
      e.blocksRaycasts = e.blocksRaycasts && g->_blocksRaycasts;
    }
  return e;
}

}  // namespace engine

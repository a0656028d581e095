#include "engine/ui/CanvasGroup.h"

#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

LO_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Fields(FieldVisitor& v) {
  v("alpha", _alpha);
  v("interactable", _interactable);
  v("blocksRaycasts", _blocksRaycasts);
  v("hideWhileGamepadInUse", _hideWhileGamepadInUse);
  if (v.reading()) _alpha = Clamp01(_alpha);
}

bool CanvasGroup::hiddenForGamepad() const {
  return _hideWhileGamepadInUse && Engine::Exists() && Engine::Get().input().gamepadInUse();
}

CanvasGroup::Effective CanvasGroup::For(const SceneObject& obj) {
  Effective e;
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (g->hiddenForGamepad()) {
        e.alpha = 0;
        e.interactable = e.blocksRaycasts = false;
      }
      e.alpha *= g->_alpha;
      e.interactable = e.interactable && g->_interactable;
      e.blocksRaycasts = e.blocksRaycasts && g->_blocksRaycasts;
    }
  return e;
}

}  // namespace engine

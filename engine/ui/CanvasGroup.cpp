/*
 * Folds the canvas groups on an object and its ancestors into one alpha and two flags. For does it
 * in a single walk up the parents; Collect and Of split that walk from the folding, so a caller
 * can keep the list between frames. Both ways end in ApplyTo and so agree. The kept list holds raw
 * pointers, and s_version, moved by the constructor and the destructor, tells its holder when to
 * collect again.
 */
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
  // Loaded data bypasses SetAlpha, so the range is enforced here: 1.5 becomes 1.
  if (v.reading()) _alpha = Clamp01(_alpha);
}

bool CanvasGroup::hiddenForGamepad() const {
  return _hideWhileGamepadInUse && Engine::Exists() && Engine::Get().input().gamepadInUse();
}

CanvasGroup::CanvasGroup() { ++s_version; }
CanvasGroup::~CanvasGroup() { ++s_version; }

void CanvasGroup::ApplyTo(Effective& e) const {
  // Tested while folding, so switching a group on or off needs no new Collect.
  if (!enabled()) return;
  if (hiddenForGamepad()) {
    e.alpha = 0;
    e.interactable = e.blocksRaycasts = false;
  }
  e.alpha *= _alpha;
  e.interactable = e.interactable && _interactable;
  e.blocksRaycasts = e.blocksRaycasts && _blocksRaycasts;
}

CanvasGroup::Effective CanvasGroup::For(const SceneObject& obj) {
  Effective e;
  // Asked by every control every frame: look at the components in place, no list built.
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && !g->IsDestroyRequested()) g->ApplyTo(e);
  return e;
}

void CanvasGroup::Collect(const SceneObject& obj, std::vector<CanvasGroup*>& out) {
  out.clear();
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && !g->IsDestroyRequested()) out.push_back(g);
}

CanvasGroup::Effective CanvasGroup::Of(const std::vector<CanvasGroup*>& groups) {
  Effective e;
  for (const CanvasGroup* g : groups) g->ApplyTo(e);
  return e;
}

}  // namespace engine

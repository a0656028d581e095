#pragma once
// Inside the interface: finding the object that handles a kind of pointer
// event and sending it there. Shared by the pointer dispatch and the pad's
// interface navigation, so a pad press is the same press a finger makes.
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine::ui_detail {

template <class I>
bool Handles(Component* c) {
  return c->isActiveAndEnabled() && !c->IsDestroyRequested() && dynamic_cast<I*>(c) != nullptr;
}

// The nearest object, from start up through its parents, with a component handling I.
template <class I>
SceneObject* FindHandler(SceneObject* start) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
    SceneObject& o = t->gameObject();
    for (auto& c : o.components())
      if (Handles<I>(c.get())) return &o;
  }
  return nullptr;
}

// Sends to every handling component of the object. Handlers may change the
// interface (open panels, destroy things), so the list is taken first and each
// is checked again before its call.
template <class I, class F>
void Send(SceneObject* o, F&& call) {
  if (!o || o->IsDestroyRequested()) return;
  std::vector<Ref<Component>> targets;
  for (auto& c : o->components())
    if (Handles<I>(c.get())) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.Get();
    if (!c || !Handles<I>(c)) continue;
    try {
      call(dynamic_cast<I*>(c));
    } catch (const std::exception& e) {
      Log::Error(c->TypeName(), "pointer event handler of '" + c->name() + "' failed: " + e.what());
    }
  }
}

}  // namespace engine::ui_detail

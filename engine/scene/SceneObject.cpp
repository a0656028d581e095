/*
 * Runs the component life cycle: Awake once, OnEnable paired with OnDisable, and Start through the
 * engine's queue, with flags on the component to stop repeats. An object counts as active only if
 * it and all its ancestors are switched on, so a change to one object is carried down its subtree.
 * Destroying only hands the target to the engine, which frees it later. The transform is always
 * the first component.
 */
#include "engine/scene/SceneObject.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// A callback that throws ends that callback only: the game goes on.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(c->TypeName(), std::string(what) + " of '" + c->name() + "' failed: " + e.what());
  }
}
uint64_t g_hierarchyVersion = 1;
}  // namespace

uint64_t SceneObject::HierarchyVersion() { return g_hierarchyVersion; }
void SceneObject::NoteHierarchyChange() { ++g_hierarchyVersion; }

SceneObject::SceneObject(Scene* scene) : _scene(scene) {
  auto t = std::make_unique<Transform>();
  InstallTransform(std::move(t));
}

// Objects the engine destroyed are unregistered already, and doing it again finds nothing to
// clear; this covers objects freed along with their scene.
SceneObject::~SceneObject() {
  for (auto& c : _components)
    if (Engine::Exists()) Engine::Get().UnregisterComponent(c.get());
}

void SceneObject::InstallTransform(std::unique_ptr<Transform> t) {
  t->_owner = this;
  Transform* old = _transform;
  if (old) {
    // Keep the hierarchy and pose when an interface element swaps in its RectTransform.
    t->_localPosition = old->_localPosition;
    t->_localRotation = old->_localRotation;
    t->_localScale = old->_localScale;
    t->_parent = old->_parent;
    t->_children = old->_children;
    for (Transform* c : t->_children) {
      c->_parent = t.get();
      c->MarkWorldChanged();
    }
    // The new transform takes the old one's slot, which keeps the sibling order. All links must be
    // moved before the old transform is freed below.
    if (t->_parent)
      for (auto& s : t->_parent->_children)
        if (s == old) s = t.get();
    if (Engine::Exists()) Engine::Get().UnregisterComponent(old);
    _components.front() = std::move(t);
  } else {
    _components.insert(_components.begin(), std::move(t));
  }
  _transform = static_cast<Transform*>(_components.front().get());
  NoteHierarchyChange();
  if (Engine::Exists()) Engine::Get().RegisterComponent(_transform);
}

bool SceneObject::activeInHierarchy() const {
  for (const Transform* t = _transform; t; t = t->parent())
    if (!t->gameObject()._activeSelf) return false;
  return true;
}

Component* SceneObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->_owner = this;
  _components.push_back(std::move(c));
  Engine::Get().RegisterComponent(raw);
  // While activation is suspended the component is registered but gets no Awake here.
  if (!_suspendActivation && activeInHierarchy()) ActivateComponent(raw);
  return raw;
}

void SceneObject::ActivateComponent(Component* c) {
  if (c->_destroyRequested) return;
  if (!c->_awoken) {
    // Set before the call, so an Awake that leads back here does not run twice.
    c->_awoken = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
  }
  // Read again after Awake, which may have disabled the component, switched the object off or
  // asked for destruction.
  if (c->_enabled && !c->_enableCalled && activeInHierarchy() && !c->_destroyRequested) {
    c->_enableCalled = true;
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
  }
  if (c->_enabled && !c->_started && c->_enableCalled) Engine::Get().QueueStart(c);
}

void SceneObject::DeactivateComponent(Component* c) {
  if (!c->_enableCalled) return;
  // Cleared first, so an OnDisable that leads back here is not run a second time.
  c->_enableCalled = false;
  Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

void SceneObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  // Taken before the change. Under an inactive parent both the old and the new state are false, so
  // UpdateActiveState returns and no callback runs.
  bool was = activeInHierarchy();
  _activeSelf = value;
  NoteHierarchyChange();
  if (_suspendActivation) return;
  UpdateActiveState(was);
}

void SceneObject::UpdateActiveState(bool wasActive) {
  bool now = activeInHierarchy();
  if (now == wasActive) return;
  // Components may add or destroy things while we walk: walk copies.
  std::vector<Component*> comps;
  for (auto& c : _components) comps.push_back(c.get());
  if (now) {
    // Tested for each component, because an earlier one's Awake or OnEnable may have switched the
    // object off again.
    for (Component* c : comps)
      if (activeInHierarchy()) ActivateComponent(c);
  } else {
    for (Component* c : comps) DeactivateComponent(c);
    Engine::Get().StopSequencesOfObject(this);
  }
  std::vector<Transform*> kids = _transform->children();
  for (Transform* k : kids) {
    SceneObject& o = k->gameObject();
    // A child that is itself switched on shared this object's old state, so wasActive holds for it
    // too; one switched off was inactive before and stays so.
    if (o._activeSelf && !o._suspendActivation) o.UpdateActiveState(wasActive);
  }
}

void SceneObject::Destroy(SceneObject* obj) {
  if (!obj || obj->_destroyRequested) return;
  Engine::Get().QueueDestroy(obj);
}

void SceneObject::Destroy(Component* c) {
  if (!c || c->_destroyRequested) return;
  if (c == c->_owner->_transform) {
    Log::Warning("Engine", "a Transform cannot be destroyed on its own; destroy its object instead");
    return;
  }
  Engine::Get().QueueDestroy(c);
}

// Moves the whole tree, starting from the root even when called on a child, into the scene that
// loads leave alone. Only the owning pointers change hands, so object addresses and the Refs to
// them stay valid.
void SceneObject::DontDestroyOnLoad() {
  Transform* r = _transform->root();
  SceneObject& root = r->gameObject();
  Scene& target = Engine::Get().persistentScene();
  if (root._scene == &target) return;
  Scene* from = root._scene;
  // Move the whole subtree, keeping the owning pointers together.
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (Transform* c : o->_transform->children()) stack.push_back(&c->gameObject());
  }
  NoteHierarchyChange();
  for (SceneObject* o : subtree) {
    auto owned = from->Take(o);
    o->_scene = &target;
    if (owned) target.Adopt(std::move(owned));
  }
}

}  // namespace engine

#pragma once
// A node of a scene: name, tag, layer, active flag, a Transform and components.
// Destruction is deferred to the end of the frame; until then the object is
// still reachable (Refs to it read as set).
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

class SceneObject : public Object {
 public:
  ~SceneObject() override;

  std::string name;
  std::string tag;
  int layer = 0;
  // The id this object had in its scene or template file (empty if made in code).
  std::string fileId;

  Transform& transform() const { return *_transform; }
  Scene* scene() const { return _scene; }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const;
  // Runs OnEnable/OnDisable (and a first Awake) on the subtree when its
  // effective state changes.
  void SetActive(bool value);

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Takes a component made by the registry; runs Awake/OnEnable if the object is active.
  Component* Attach(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> r;
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) r.push_back(t);
    return r;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  bool CompareTag(const std::string& t) const { return tag == t; }
  bool IsDestroyRequested() const { return _destroyRequested; }

  // Deferred: the object and its children go at the end of this frame.
  static void Destroy(SceneObject* obj);
  static void Destroy(Component* c);
  // Moves the object (a root) into the scene that survives scene loads.
  void DontDestroyOnLoad();

  // Changes whenever an object anywhere is reparented, made active or
  // inactive, moved between scenes or marked for destruction: lists derived
  // from the hierarchy (the interface's root canvases) are rebuilt only then.
  static uint64_t HierarchyVersion();
  static void NoteHierarchyChange();

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend class SceneLoader;
  friend struct LoaderAccess;
  explicit SceneObject(Scene* scene);
  void InstallTransform(std::unique_ptr<Transform> t);
  void UpdateActiveState(bool wasActive);
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c);

  Scene* _scene;
  bool _activeSelf = true;
  bool _destroyRequested = false;
  bool _suspendActivation = false;  // while a loader fills fields
  Transform* _transform = nullptr;
  std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy())
    if (T* t = GetComponent<T>()) return t;
  for (Transform* ch : _transform->children())
    if (T* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> r;
  if (includeInactive || activeInHierarchy())
    for (T* t : GetComponents<T>()) r.push_back(t);
  for (Transform* ch : _transform->children())
    for (T* t : ch->gameObject().GetComponentsInChildren<T>(includeInactive)) r.push_back(t);
  return r;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (Transform* t = _transform; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine

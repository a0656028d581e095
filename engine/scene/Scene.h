#pragma once
// A scene owns its objects. Index 0 of the build list is the loader scene, 1 the
// main scene; the engine also keeps a scene of objects that survive loads.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();

  const std::string& name() const { return _name; }
  int buildIndex() const { return _buildIndex; }
  // The file the scene was loaded from (empty for scenes made in code).
  std::string path;

  // A new, active object at the root (or under parent).
  SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  std::vector<SceneObject*> RootObjects() const;
  const std::vector<std::unique_ptr<SceneObject>>& AllObjects() const { return _objects; }
  // First object with that name (or path "A/B/C" from a root), live objects only.
  SceneObject* Find(const std::string& nameOrPath) const;
  template <class T>
  T* FindComponent(bool includeInactive = true) const {
    for (auto& o : _objects)
      if (!o->IsDestroyRequested() && (includeInactive || o->activeInHierarchy()))
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = true) const {
    std::vector<T*> r;
    for (auto& o : _objects)
      if (!o->IsDestroyRequested() && (includeInactive || o->activeInHierarchy()))
        for (T* t : o->GetComponents<T>()) r.push_back(t);
    return r;
  }

  // Scene-wide render settings (used by the renderer; harmless headless).
  struct RenderSettings {
    Color ambient{0.05f, 0.05f, 0.07f, 1};
    bool fog = false;
    Color fogColor{0.02f, 0.02f, 0.03f, 1};
    float fogDensity = 0.05f;
    Color background{0, 0, 0, 1};
  } renderSettings;

 private:
  friend class SceneObject;
  friend class Engine;
  std::unique_ptr<SceneObject> Take(SceneObject* o);
  void Adopt(std::unique_ptr<SceneObject> o);
  std::string _name;
  int _buildIndex;
  std::vector<std::unique_ptr<SceneObject>> _objects;
};

}  // namespace engine

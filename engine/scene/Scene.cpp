/*
 * Owns its objects in one flat list and leaves the tree to the transforms' parent links. Take and
 * Adopt pass ownership out and in when an object dies or changes scene.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/Engine.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}
Scene::~Scene() = default;

SceneObject* Scene::CreateObject(const std::string& name, Transform* parent) {
  auto o = std::unique_ptr<SceneObject>(new SceneObject(this));
  o->name = name;
  SceneObject* raw = o.get();
  _objects.push_back(std::move(o));
  // Done after the object is in the list, so the scene already owns it when it joins the parent.
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

std::vector<SceneObject*> Scene::RootObjects() const {
  std::vector<SceneObject*> r;
  for (auto& o : _objects)
    if (!o->transform().parent() && !o->IsDestroyRequested()) r.push_back(o.get());
  return r;
}

// For "A/B/C", each root named "A" is asked for "B/C" in turn, so a second root of that name is
// tried when the first has no match.
SceneObject* Scene::Find(const std::string& nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash == std::string::npos) {
    for (auto& o : _objects)
      if (!o->IsDestroyRequested() && o->name == nameOrPath) return o.get();
    return nullptr;
  }
  std::string head = nameOrPath.substr(0, slash);
  for (SceneObject* r : RootObjects())
    if (r->name == head)
      if (Transform* t = r->transform().Find(nameOrPath.substr(slash + 1))) return &t->gameObject();
  return nullptr;
}

std::unique_ptr<SceneObject> Scene::Take(SceneObject* o) {
  auto it = std::find_if(_objects.begin(), _objects.end(), [o](auto& p) { return p.get() == o; });
  if (it == _objects.end()) return nullptr;
  auto owned = std::move(*it);
  _objects.erase(it);
  return owned;
}

void Scene::Adopt(std::unique_ptr<SceneObject> o) { _objects.push_back(std::move(o)); }

}  // namespace engine

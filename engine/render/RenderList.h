#pragma once
// The live, enabled instances of one render component type, in the order they
// were enabled. Components add themselves in OnEnable and leave in OnDisable
// (and, to be safe, when they are deleted), so the renderer never walks the
// whole scene to find what to draw.
#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class RenderList {
 public:
  static const std::vector<T*>& Items() { return Storage(); }
  static void Add(T* t) {
    auto& v = Storage();
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  }
  static void Remove(T* t) { std::erase(Storage(), t); }

 private:
  static std::vector<T*>& Storage() {
    static std::vector<T*> items;
    return items;
  }
};

}  // namespace engine

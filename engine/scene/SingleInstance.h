#pragma once
// The static Instance of a service component. A registered instance whose scene
// object has been destroyed counts as absent (the Ref reads as empty).
#include "engine/scene/Ref.h"

namespace engine {

template <class T>
class SingleInstance {
 public:
  static T* Instance() { return _instance.Get(); }

 protected:
  // True if `self` is now the instance; false if another live one holds it.
  static bool TryRegister(T* self) {
    if (_instance && _instance.Get() != self) return false;
    _instance = self;
    return true;
  }
  static void ForceRegister(T* self) { _instance = self; }
  static void Unregister(T* self) {
    if (_instance.Get() == self) _instance.Reset();
  }

 private:
  static inline Ref<T> _instance;
};

}  // namespace engine

#pragma once
// Weak handles between scene objects and components. A Ref reads as empty once
// the object it points to has been destroyed, which is how the game tells a live
// service from one whose scene object is gone.
#include <memory>
#include <type_traits>

namespace engine {

// Base of everything a Ref can point to: it owns the token that Refs watch.
class Object {
 public:
  Object() : _life(std::make_shared<char>(0)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  std::weak_ptr<char> LifeToken() const { return _life; }

 private:
  std::shared_ptr<char> _life;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : _ptr(p) {
    if (p) _life = static_cast<const Object*>(p)->LifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}

  T* Get() const { return _life.expired() ? nullptr : _ptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { *this = Ref(); }
  // True if the Ref was set and its target is gone.
  bool IsDangling() const { return _ptr != nullptr && _life.expired(); }

 private:
  T* _ptr = nullptr;
  std::weak_ptr<char> _life;
};

}  // namespace engine

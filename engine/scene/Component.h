#pragma once
// Components are the behaviours on scene objects. Callback order for one component:
//   Awake      once, when it is created on an active object (or when its object is first activated)
//   OnEnable   each time it becomes active and enabled (may run again after OnDisable)
//   Start      once, before its first Update, in the frame's start phase
//   Update / LateUpdate   every frame while active and enabled
//   OnDisable  each time it stops being active and enabled (also before OnDestroy)
//   OnDestroy  once, at the end of the frame in which it (or its object) was destroyed
// Scene objects and components created or destroyed during a phase join or leave at
// a safe point: new ones are not updated in the frame they were made.
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"

namespace engine {

class SceneObject;
class Transform;
class FieldVisitor;
class Collider;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& gameObject() const { return *_owner; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual const char* TypeName() const = 0;
  // Which of Update and LateUpdate the class has, so that the frame loop only
  // visits components with something to do (most have neither). A class
  // without LO_COMPONENT counts as having both.
  enum FrameCallback : unsigned { UPDATE = 1, LATE_UPDATE = 2 };
  virtual unsigned FrameCallbacks() const { return UPDATE | LATE_UPDATE; }
  // Declares the fields that scene data sets (and that a scene dump writes).
  virtual void Fields(FieldVisitor&) {}

  // Lifecycle (see above).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics trigger volumes report the other collider.
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  // Application events, sent to every live component.
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationFocus(bool hasFocus) {}
  virtual void OnApplicationPause(bool paused) {}

  // Timed sequences owned by this component: they run until they finish, are
  // stopped, or the owner's object is deactivated or destroyed. The sequence runs
  // at once up to its first wait.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle& handle);
  void StopAllSequences();

  bool IsDestroyRequested() const { return _destroyRequested; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Scene;
  friend struct LoaderAccess;
  SceneObject* _owner = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enableCalled = false;  // OnEnable ran and OnDisable has not yet
  bool _destroyRequested = false;
  bool _inStartQueue = false;
  unsigned _frameCallbacks = 0;  // FrameCallbacks() when the engine took it in
};

// The frame callbacks a class declares itself or inherits from a class that
// does: &T::Update names Component's own member only when nobody overrode it.
template <class T>
constexpr unsigned FrameCallbacksOf() {
  return (std::is_same_v<decltype(&T::Update), void (Component::*)()> ? 0u : unsigned(Component::UPDATE)) |
         (std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()> ? 0u : unsigned(Component::LATE_UPDATE));
}

// Puts TypeName() into a component class; pair with LO_REGISTER_COMPONENT in
// its source file so scene data can create it by name. A subclass without its
// own LO_COMPONENT is visited every frame (its callbacks are not known here).
#define LO_COMPONENT(Class)                                                                          \
 public:                                                                                             \
  static constexpr const char* kTypeName = #Class;                                                   \
  const char* TypeName() const override { return kTypeName; }                                        \
  unsigned FrameCallbacks() const override {                                                         \
    return typeid(*this) == typeid(Class) ? ::engine::FrameCallbacksOf<Class>()                      \
                                          : unsigned(::engine::Component::UPDATE | ::engine::Component::LATE_UPDATE); \
  }

}  // namespace engine

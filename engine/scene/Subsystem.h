#pragma once
// Engine-wide services that hook into fixed points of the frame (physics,
// tweens, rendering, audio). The Engine owns one of each type, created on
// first use through Engine::Get().GetSubsystem<T>().
namespace engine {

class Scene;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // Lower runs first within each hook.
  virtual int Order() const { return 0; }
  // After input, before Start/Update: physics steps at its fixed rate here.
  virtual void PreUpdate(float deltaTime, float unscaledDeltaTime) {}
  // After sequences have been resumed: tweens advance here.
  virtual void PostSequences(float deltaTime, float unscaledDeltaTime) {}
  // After LateUpdate: the frame is drawn here (only where a renderer exists).
  virtual void Render() {}
  // After end-of-frame waits and deferred destruction.
  virtual void EndFrame() {}
  // A scene's objects are about to be destroyed (scene unload or engine shutdown).
  virtual void OnSceneUnloading(Scene& scene) {}
};

}  // namespace engine

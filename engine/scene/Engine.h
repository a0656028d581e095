#pragma once
// The runtime: scenes, the frame loop, time, sequences and subsystems.
//
// One frame, in this order (Frame()):
//   1. input has been read by the platform backend (Input::BeginFrame + events)
//   2. subsystems' PreUpdate: physics steps at its fixed rate, trigger callbacks
//   3. Start for components that have not started yet
//   4. Update
//   5. resume sequences waiting on game time, real time, frames or conditions
//   6. subsystems' PostSequences: tweens advance
//   7. LateUpdate
//   8. subsystems' Render (only where a renderer exists)
//   9. resume end-of-frame waits
//  10. destroy what was destroyed during the frame; a requested scene load happens here
//  11. subsystems' EndFrame: the preferences store is flushed if it changed
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Subsystem.h"

namespace engine {

struct TimeState {
  float deltaTime = 0;          // scaled
  float unscaledDeltaTime = 0;
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;
  float timeScale = 1;
  // The player's pause: game time stands still whatever the time scale says,
  // and the scale the game set is kept for when it ends. Real time runs on.
  bool paused = false;
  int64_t frameCount = 0;
  int targetFrameRate = -1;     // -1: as fast as the display allows
  float maximumDeltaTime = 1.0f / 3.0f;
};

class Engine {
 public:
  Engine();
  ~Engine();
  // The engine of this run (the most recently created one).
  static Engine& Get();
  static bool Exists();

  // Scene files by build index (0 loader, 1 main). Paths are asset paths.
  void SetBuildScenes(std::vector<std::string> assetPaths);
  const std::vector<std::string>& BuildScenes() const { return _buildScenes; }
  // Loads at once, replacing the active scene (used at start-up and by tests).
  Scene* LoadSceneNow(int buildIndex);
  // Loads at the end of the current frame, as the game asks for it.
  void LoadScene(int buildIndex);
  // Work that must happen before the first scene of a run loads (persistent
  // services such as the audio core, analytics activation). Runs once, in
  // registration order, at the first LoadSceneNow. Register from a static
  // initialiser with LO_BEFORE_FIRST_SCENE.
  static bool RegisterBeforeFirstScene(const char* name, std::function<void()> fn);
  Scene* activeScene() const { return _active.get(); }
  Scene& persistentScene() { return *_persistent; }
  // A scene made in code (tests), made active at once.
  Scene* CreateEmptyScene(const std::string& name, int buildIndex = -1);

  // Runs one frame with the given real frame time (seconds).
  void Frame(float realDeltaTime);
  void Shutdown();  // destroys every scene (OnDisable/OnDestroy run)

  TimeState& time() { return _time; }
  Input& input() { return _input; }

  // Application events, sent to every live component.
  void SendApplicationQuit();
  void SendApplicationFocus(bool focus);
  void SendApplicationPause(bool paused);
  bool quitRequested = false;

  template <class T>
  T& GetSubsystem() {
    auto it = _subsystems.find(typeid(T));
    if (it == _subsystems.end()) {
      auto s = std::make_unique<T>();
      T* raw = s.get();
      AddSubsystem(typeid(T), std::move(s));
      return *raw;
    }
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* FindSubsystem() {
    auto it = _subsystems.find(typeid(T));
    return it == _subsystems.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  void SetSubsystem(std::unique_ptr<T> s) {
    RemoveSubsystem(typeid(T));
    AddSubsystem(typeid(T), std::move(s));
  }

  // Called by objects and components; not for game code.
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  void QueueStart(Component* c);
  void QueueDestroy(SceneObject* o);
  void QueueDestroy(Component* c);
  SequenceHandle StartSequence(Component* owner, Sequence seq);
  void StopSequencesOf(const Component* owner);
  void StopSequencesOfObject(const SceneObject* obj);
  void StopSequence(SequenceHandle& h);
  // Which phase is running (for checks and tests).
  enum class Phase { Idle, PreUpdate, Start, Update, Sequences, PostSequences, LateUpdate, Render, EndOfFrame, Destroy };
  Phase phase() const { return _phase; }
  size_t RunningSequenceCount() const;

 private:
  void AddSubsystem(std::type_index t, std::unique_ptr<Subsystem> s);
  void RemoveSubsystem(std::type_index t);
  void RunStarts();
  void ResumeSequences(bool endOfFrame);
  void ProcessDestroys();
  void DestroyScene(std::unique_ptr<Scene>& scene);
  void DestroyObjectNow(SceneObject* o);
  void CompactComponentLists();
  template <class F>
  void ForEachComponent(F&& f);
  template <class F>
  void ForEachSubsystem(F&& f);

  struct Running {
    Component* owner;
    std::weak_ptr<char> ownerLife;
    Sequence::Handle root;
    std::shared_ptr<detail::ChainState> chain;
  };

  TimeState _time;
  Input _input;
  std::vector<std::string> _buildScenes;
  std::unique_ptr<Scene> _active;
  std::unique_ptr<Scene> _persistent;
  int _pendingLoad = -1;
  std::vector<Component*> _components;  // update order; nulls are compacted after each frame
  // The components whose class has an Update or a LateUpdate, in the same order.
  std::vector<Component*> _updates;
  std::vector<Component*> _lateUpdates;
  bool _componentsRemoved = false;  // some entries above are null
  std::vector<Component*> _startQueue;
  std::vector<SceneObject*> _destroyObjects;
  std::vector<Component*> _destroyComponents;
  std::vector<Running> _sequences;
  std::map<std::type_index, std::unique_ptr<Subsystem>> _subsystems;
  std::vector<Subsystem*> _orderedSubsystems;
  std::vector<Subsystem*> _joiningSubsystems;  // made during a hook; they join after it
  int _subsystemHookDepth = 0;
  Phase _phase = Phase::Idle;
  bool _inFrame = false;
  Engine* _previous = nullptr;
  bool _ranBeforeFirstScene = false;
};

#define LO_BEFORE_FIRST_SCENE(Name, Fn) \
  static const bool lo_before_first_scene_##Name [[maybe_unused]] = ::engine::Engine::RegisterBeforeFirstScene(#Name, Fn)

// Read access to the frame clock.
struct Time {
  static float deltaTime() { return Engine::Get().time().deltaTime; }
  static float unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
  static float time() { return static_cast<float>(Engine::Get().time().time); }
  static float unscaledTime() { return static_cast<float>(Engine::Get().time().unscaledTime); }
  static float timeScale() { return Engine::Get().time().timeScale; }
  static void SetTimeScale(float s) { Engine::Get().time().timeScale = s < 0 ? 0 : s; }
  static bool paused() { return Engine::Get().time().paused; }
  static void SetPaused(bool p) { Engine::Get().time().paused = p; }
  static int64_t frameCount() { return Engine::Get().time().frameCount; }
  static void SetTargetFrameRate(int fps) { Engine::Get().time().targetFrameRate = fps; }
  static int targetFrameRate() { return Engine::Get().time().targetFrameRate; }
};

}  // namespace engine

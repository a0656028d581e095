/*
 * Drives the game one frame at a time: it advances the clock, gives subsystems, components and
 * sequences their turns, then carries out queued destroys and a requested scene load. Scenes own
 * the objects; the lists here hold raw pointers that must be cleared before a component is freed.
 * Unregistering nulls a component's slots in the update lists, and a later compaction closes the
 * gaps. Stopping a sequence only sets a flag on its shared chain state; its coroutine frame is
 * freed by the next reaping pass or just before its owner is.
 */
#include "engine/scene/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/data/SceneLoader.h"

namespace engine {
namespace {
// Each constructor saves the old value and each destructor puts it back, so nested engines must
// end in reverse order of creation.
Engine* g_current = nullptr;

struct BeforeFirstScene {
  std::string name;
  std::function<void()> fn;
};
// Outlives any single engine: the has-run flag is a member of Engine, so a second engine runs the
// same steps again at its own first load.
std::vector<BeforeFirstScene>& BeforeFirstSceneList() {
  static std::vector<BeforeFirstScene> l;
  return l;
}

// Stops an exception in one component's callback from ending the loop that called it: the error is
// logged with the type and object name, and the next component gets its turn.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(c->TypeName(), std::string(what) + " of '" + c->name() + "' failed: " + e.what());
  }
}
}  // namespace

Engine::Engine() : _persistent(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
  _previous = g_current;
  g_current = this;
}

Engine::~Engine() {
  // Scenes go first, while the subsystems and Engine::Get() still work for the OnDisable and
  // OnDestroy callbacks. The raw subsystem lists are emptied before the map that owns the
  // subsystems.
  Shutdown();
  _orderedSubsystems.clear();
  _joiningSubsystems.clear();
  _subsystems.clear();
  g_current = _previous;
}

Engine& Engine::Get() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
bool Engine::Exists() { return g_current != nullptr; }

bool Engine::RegisterBeforeFirstScene(const char* name, std::function<void()> fn) {
  BeforeFirstSceneList().push_back({name, std::move(fn)});
  return true;
}

void Engine::SetBuildScenes(std::vector<std::string> paths) { _buildScenes = std::move(paths); }

Scene* Engine::CreateEmptyScene(const std::string& name, int buildIndex) {
  if (_active) DestroyScene(_active);
  _active = std::make_unique<Scene>(name, buildIndex);
  return _active.get();
}

Scene* Engine::LoadSceneNow(int buildIndex) {
  // Checked before anything is torn down, so a bad index throws with the current scene intact.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildScenes.size()))
    throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
  if (!_ranBeforeFirstScene) {
    // Set before the steps run, so a step that itself loads a scene does not start the list again.
    _ranBeforeFirstScene = true;
    for (auto& b : BeforeFirstSceneList()) {
      try {
        b.fn();
      } catch (const std::exception& e) {
        Log::Error("Engine", "start-up step " + b.name + " failed: " + e.what());
      }
    }
  }
  if (_active) DestroyScene(_active);
  const std::string& path = _buildScenes[buildIndex];
  _active = std::make_unique<Scene>(path, buildIndex);
  _active->path = path;
  SceneLoader::LoadInto(*_active, path);
  return _active.get();
}

// Holds one request: the last call in a frame wins, and a negative index leaves nothing pending.
void Engine::LoadScene(int buildIndex) { _pendingLoad = buildIndex; }

void Engine::AddSubsystem(std::type_index t, std::unique_ptr<Subsystem> s) {
  Subsystem* raw = s.get();
  // Assigning over an existing entry would free a subsystem the raw lists still point to, so
  // SetSubsystem removes the old one first and GetSubsystem adds only when none is found.
  _subsystems[t] = std::move(s);
  // One made from inside a hook (a trigger callback starting the first tween)
  // is usable at once but joins the hooks after the loop that is running: the
  // list must not change under it.
  if (_subsystemHookDepth > 0) {
    _joiningSubsystems.push_back(raw);
    return;
  }
  // The stable sort keeps subsystems with equal Order() in the sequence they were added.
  _orderedSubsystems.push_back(raw);
  std::stable_sort(_orderedSubsystems.begin(), _orderedSubsystems.end(),
                   [](Subsystem* a, Subsystem* b) { return a->Order() < b->Order(); });
}

// Calls can nest: a hook that replaces the scene comes back here through DestroyScene. The inner
// call only lowers the depth from 2 to 1 and returns, so the newcomers are merged when the outer
// loop has finished with the list.
template <class F>
void Engine::ForEachSubsystem(F&& f) {
  ++_subsystemHookDepth;
  for (Subsystem* s : _orderedSubsystems) f(s);
  if (--_subsystemHookDepth > 0 || _joiningSubsystems.empty()) return;
  for (Subsystem* s : _joiningSubsystems) _orderedSubsystems.push_back(s);
  _joiningSubsystems.clear();
  std::stable_sort(_orderedSubsystems.begin(), _orderedSubsystems.end(),
                   [](Subsystem* a, Subsystem* b) { return a->Order() < b->Order(); });
}

void Engine::RemoveSubsystem(std::type_index t) {
  auto it = _subsystems.find(t);
  if (it == _subsystems.end()) return;
  std::erase(_orderedSubsystems, it->second.get());
  std::erase(_joiningSubsystems, it->second.get());
  _subsystems.erase(it);
}

void Engine::RegisterComponent(Component* c) {
  _components.push_back(c);
  // The mask is stored so that UnregisterComponent tests the same bits and clears exactly the
  // lists filled here.
  c->_frameCallbacks = c->FrameCallbacks();
  if (c->_frameCallbacks & Component::UPDATE) _updates.push_back(c);
  if (c->_frameCallbacks & Component::LATE_UPDATE) _lateUpdates.push_back(c);
}

// Slots are nulled rather than erased because a loop may be part-way through them: with A, B, C
// and B removed, C keeps index 2. Sequences are only flagged, since one of them may be the caller.
void Engine::UnregisterComponent(Component* c) {
  auto clear = [c](std::vector<Component*>& list) {
    for (auto& p : list)
      if (p == c) p = nullptr;
  };
  clear(_components);
  _componentsRemoved = true;
  if (c->_frameCallbacks & Component::UPDATE) clear(_updates);
  if (c->_frameCallbacks & Component::LATE_UPDATE) clear(_lateUpdates);
  std::erase(_startQueue, c);
  for (auto& r : _sequences)
    if (r.owner == c) r.chain->stopped = true;
}

// A component is queued at most once. RunStarts clears the flag even when it skips an inactive
// component, so a later activation can queue it again.
void Engine::QueueStart(Component* c) {
  if (c->_inStartQueue || c->_started) return;
  c->_inStartQueue = true;
  _startQueue.push_back(c);
}

// Marks the whole subtree at once, so lookups and callbacks skip it for the rest of the frame, but
// queues only the top object; DestroyObjectNow gathers the descendants again when it frees them.
void Engine::QueueDestroy(SceneObject* o) {
  SceneObject::NoteHierarchyChange();
  std::vector<SceneObject*> stack{o};
  while (!stack.empty()) {
    SceneObject* s = stack.back();
    stack.pop_back();
    s->_destroyRequested = true;
    for (auto& c : s->_components) c->_destroyRequested = true;
    for (Transform* ch : s->transform().children()) stack.push_back(&ch->gameObject());
  }
  _destroyObjects.push_back(o);
}

void Engine::QueueDestroy(Component* c) {
  SceneObject::NoteHierarchyChange();
  c->_destroyRequested = true;
  _destroyComponents.push_back(c);
}

SequenceHandle Engine::StartSequence(Component* owner, Sequence seq) {
  if (!seq.Valid()) return {};
  if (!owner || !owner->_owner || !owner->_owner->activeInHierarchy() || owner->_destroyRequested) {
    // A sequence cannot run on an inactive or dying owner.
    Log::Warning(owner ? owner->TypeName() : "Engine", "a sequence was started on an inactive object; it will not run");
    return {};
  }
  // From here the engine is responsible for the coroutine frame and must call destroy() on it
  // exactly once.
  Sequence::Handle h = seq.Release();
  auto chain = std::make_shared<detail::ChainState>();
  h.promise().chain = chain;
  chain->leaf = h;
  _sequences.push_back({owner, owner->LifeToken(), h, chain});
  SequenceHandle handle{chain};
  // The record is already listed, so a stop call made inside this first step finds it. The local
  // chain stays valid if the step starts more sequences and the vector reallocates.
  chain->leaf.resume();  // runs at once up to its first wait
  if (chain->error) {
    try {
      std::rethrow_exception(chain->error);
    } catch (const std::exception& e) {
      Log::Error(owner->TypeName(), std::string("sequence of '") + owner->name() + "' stopped: " + e.what());
    } catch (...) {
    }
    chain->done = true;
  }
  return handle;
}

void Engine::StopSequencesOf(const Component* owner) {
  for (auto& r : _sequences)
    if (r.owner == owner) r.chain->stopped = true;
}

void Engine::StopSequencesOfObject(const SceneObject* obj) {
  // The token is tested first, because the owner pointer may not be followed once it has expired.
  for (auto& r : _sequences)
    if (!r.ownerLife.expired() && r.owner->_owner == obj) r.chain->stopped = true;
}

void Engine::StopSequence(SequenceHandle& h) { h.Stop(); }

size_t Engine::RunningSequenceCount() const {
  size_t n = 0;
  for (auto& r : _sequences) n += !r.chain->done && !r.chain->stopped;
  return n;
}

// Called twice a frame: with false after Update, and with true after Render for end-of-frame waits
// only. Each chain is resumed at most once per call. A Frame wait holding 10 is not ready while
// frameCount is 10 and is ready at 11; an EndOfFrame wait holding 10 is ready in the late pass of
// frame 10.
void Engine::ResumeSequences(bool endOfFrame) {
  const double now = _time.time, realNow = _time.unscaledTime;
  // Summed frame times can land a hair short of a deadline: with until at 1.0 and now at
  // 0.9999995, the wait ends in this frame instead of the next.
  constexpr double eps = 1e-6;
  for (size_t i = 0; i < _sequences.size(); ++i) {
    // Copy: resuming may start new sequences and grow the list.
    auto chain = _sequences[i].chain;
    Component* owner = _sequences[i].owner;
    if (chain->done || chain->stopped || _sequences[i].ownerLife.expired()) continue;
    // An inactive owner ends its sequences rather than pausing them; switching the object on again
    // does not continue them.
    if (owner->_destroyRequested || !owner->_owner->activeInHierarchy()) {
      chain->stopped = true;
      continue;
    }
    auto& w = chain->wait;
    bool ready = false;
    switch (w.kind) {
      case detail::WaitKind::None: ready = !endOfFrame; break;
      case detail::WaitKind::GameTime: ready = !endOfFrame && now + eps >= w.until; break;
      case detail::WaitKind::RealTime: ready = !endOfFrame && realNow + eps >= w.until; break;
      case detail::WaitKind::Frame: ready = !endOfFrame && _time.frameCount > w.frame; break;
      case detail::WaitKind::EndOfFrame: ready = endOfFrame && _time.frameCount >= w.frame; break;
      case detail::WaitKind::Until:
        if (!endOfFrame) {
          try {
            ready = w.predicate();
          } catch (const std::exception& e) {
            // Kept in the chain so that a failing condition is logged and ended by the same code
            // as a failing body.
            chain->error = std::current_exception();
          }
        }
        break;
      case detail::WaitKind::While:
        if (!endOfFrame) {
          try {
            ready = !w.predicate();
          } catch (const std::exception& e) {
            chain->error = std::current_exception();
          }
        }
        break;
    }
    if (ready && !chain->error) {
      // Cleared before the resume, because the body's next wait is recorded in this same field and
      // clearing it afterwards would lose it.
      w = {};
      chain->leaf.resume();
    }
    if (chain->error) {
      try {
        std::rethrow_exception(chain->error);
      } catch (const std::exception& e) {
        // The resumed body may have destroyed its owner, so the token is tested again before the
        // name is read.
        if (!_sequences[i].ownerLife.expired())
          Log::Error(owner->TypeName(), std::string("sequence of '") + owner->name() + "' stopped: " + e.what());
      } catch (...) {
      }
      chain->done = true;
    }
  }
  // Reap finished and stopped chains (never one that is running: we are outside
  // them here), in place so that a frame allocates nothing.
  size_t kept = 0;
  // Survivors slide down over the reaped records: with A done and B and C running, B moves to 0, C
  // to 1, kept ends at 2 and the tail is erased.
  for (size_t i = 0; i < _sequences.size(); ++i) {
    Running& r = _sequences[i];
    if (r.chain->done || r.chain->stopped || r.ownerLife.expired()) {
      r.root.destroy();
      continue;
    }
    if (kept != i) _sequences[kept] = std::move(r);
    ++kept;
  }
  _sequences.erase(_sequences.begin() + static_cast<std::ptrdiff_t>(kept), _sequences.end());
}

void Engine::CompactComponentLists() {
  // Reads and clears the flag together, so frames without a removal skip the three scans.
  if (!std::exchange(_componentsRemoved, false)) return;
  std::erase(_components, nullptr);
  std::erase(_updates, nullptr);
  std::erase(_lateUpdates, nullptr);
}

template <class F>
void Engine::ForEachComponent(F&& f) {
  // Goes by index and reads the size each time round, since a callback may add components and make
  // the vector reallocate.
  for (size_t i = 0; i < _components.size(); ++i)
    if (Component* c = _components[i]) f(c);
}

void Engine::RunStarts() {
  // Components made by a Start join the same pass.
  for (size_t i = 0; i < _startQueue.size(); ++i) {
    Component* c = _startQueue[i];
    c->_inStartQueue = false;
    // An inactive component leaves the queue without its Start; ActivateComponent queues it again
    // when it is next enabled.
    if (c->_started || !c->isActiveAndEnabled()) continue;
    // Set before the call, so a Start that throws is not retried and the component still gets its
    // updates.
    c->_started = true;
    Guarded(c, "Start", [&] { c->Start(); });
  }
  _startQueue.clear();
}

void Engine::Frame(float realDt) {
  _inFrame = true;
  // A stall is cut short on both clocks: with the default limit of 1/3, a 2 second gap adds 1/3 to
  // unscaled time and, at a timeScale of 0.5, 1/6 to game time, or 0 while paused.
  float dt = std::min(realDt, _time.maximumDeltaTime);
  _time.frameCount++;
  _time.unscaledDeltaTime = dt;
  _time.deltaTime = _time.paused ? 0.0f : dt * _time.timeScale;
  _time.unscaledTime += dt;
  _time.time += _time.deltaTime;

  _phase = Phase::PreUpdate;
  ForEachSubsystem([&](Subsystem* s) { s->PreUpdate(_time.deltaTime, _time.unscaledDeltaTime); });

  _phase = Phase::Start;
  RunStarts();

  _phase = Phase::Update;
  // The count is taken before the loop, so components added by an Update wait for the next frame,
  // after their Start has had its turn.
  size_t n = _updates.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _updates[i];
    if (c && c->_started && c->isActiveAndEnabled()) Guarded(c, "Update", [&] { c->Update(); });
  }

  _phase = Phase::Sequences;
  ResumeSequences(false);

  _phase = Phase::PostSequences;
  ForEachSubsystem([&](Subsystem* s) { s->PostSequences(_time.deltaTime, _time.unscaledDeltaTime); });

  _phase = Phase::LateUpdate;
  n = _lateUpdates.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _lateUpdates[i];
    if (c && c->_started && c->isActiveAndEnabled()) Guarded(c, "LateUpdate", [&] { c->LateUpdate(); });
  }

  _phase = Phase::Render;
  ForEachSubsystem([](Subsystem* s) { s->Render(); });

  _phase = Phase::EndOfFrame;
  ResumeSequences(true);

  _phase = Phase::Destroy;
  ProcessDestroys();
  if (_pendingLoad >= 0) {
    // Reset before loading, so a LoadScene call made while the new scene loads stays pending for
    // the next frame.
    int idx = std::exchange(_pendingLoad, -1);
    LoadSceneNow(idx);
  }
  CompactComponentLists();

  ForEachSubsystem([](Subsystem* s) { s->EndFrame(); });
  _phase = Phase::Idle;
  _inFrame = false;
}

void Engine::DestroyObjectNow(SceneObject* o) {
  // Children first in the callbacks' eyes? The owner goes first, as a parent's
  // OnDisable may still talk to its children.
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{o};
  while (!stack.empty()) {
    SceneObject* s = stack.back();
    stack.pop_back();
    subtree.push_back(s);
    auto& kids = s->transform().children();
    // Pushed in reverse so that they pop in order: children X and Y give the list o, X, everything
    // under X, then Y.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (SceneObject* s : subtree)
    for (auto& c : s->_components) s->DeactivateComponent(c.get());
  // Runs only after every OnDisable in the subtree, and nothing is freed until this pass ends too,
  // so callbacks can still reach the rest of the subtree. Components that never had Awake get no
  // OnDestroy.
  for (SceneObject* s : subtree)
    for (auto& c : s->_components)
      if (c->_awoken) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
  if (Transform* p = o->transform().parent()) std::erase(p->_children, &o->transform());
  o->transform()._parent = nullptr;
  o->transform().MarkWorldChanged();
  SceneObject::NoteHierarchyChange();
  // Parents precede their descendants in the list, so walking it backwards frees children first.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    SceneObject* s = *it;
    for (auto& c : s->_components) UnregisterComponent(c.get());
    s->transform()._children.clear();
    Scene* sc = s->_scene;
    // Holding the object here keeps its components alive while the loop below reads their owner
    // pointers.
    auto owned = sc->Take(s);
    // Coroutine frames of its components go before the components themselves.
    std::vector<Running> keep;
    for (auto& r : _sequences) {
      if (r.owner && r.owner->_owner == s)
        r.root.destroy();
      else
        keep.push_back(std::move(r));
    }
    _sequences.swap(keep);
    owned.reset();
  }
}

void Engine::ProcessDestroys() {
  // Repeats because OnDisable and OnDestroy may queue further destroys.
  while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
    // Moved out so that new requests go into an empty list instead of growing the one being
    // walked.
    auto comps = std::move(_destroyComponents);
    _destroyComponents.clear();
    for (Component* c : comps) {
      SceneObject* o = c->_owner;
      // The whole object may be going too; then it handles its components.
      bool objectGoing = false;
      for (SceneObject* d : _destroyObjects)
        if (o->transform().IsChildOf(&d->transform())) objectGoing = true;
      if (objectGoing) continue;
      o->DeactivateComponent(c);
      if (c->_awoken) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
      UnregisterComponent(c);
      std::vector<Running> keep;
      for (auto& r : _sequences) {
        if (r.owner == c)
          r.root.destroy();
        else
          keep.push_back(std::move(r));
      }
      _sequences.swap(keep);
      std::erase_if(o->_components, [c](auto& p) { return p.get() == c; });
    }
    auto objs = std::move(_destroyObjects);
    _destroyObjects.clear();
    for (SceneObject* o : objs) {
      // Skip objects already removed with a destroyed ancestor.
      bool alive = false;
      // Only the pointer value is compared, as the object may already be freed along with an
      // ancestor from the same batch.
      for (Scene* sc : {_active.get(), _persistent.get()})
        if (sc)
          for (auto& p : sc->_objects)
            if (p.get() == o) alive = true;
      if (alive) DestroyObjectNow(o);
    }
  }
}

// Takes the owning member by reference and resets it last: ProcessDestroys searches _active and
// _persistent for live objects, so a scene moved out beforehand would have its objects skipped.
void Engine::DestroyScene(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  ForEachSubsystem([&](Subsystem* s) { s->OnSceneUnloading(*scene); });
  // RootObjects() leaves out roots already marked for destruction; the loop below makes sure those
  // are queued too, once each.
  for (SceneObject* r : scene->RootObjects()) QueueDestroy(r);
  // Objects already marked for destruction are gone with their roots too.
  for (auto& o : scene->_objects)
    if (!o->transform().parent() && o->IsDestroyRequested()) {
      bool queued = std::find(_destroyObjects.begin(), _destroyObjects.end(), o.get()) != _destroyObjects.end();
      if (!queued) _destroyObjects.push_back(o.get());
    }
  ProcessDestroys();
  CompactComponentLists();
  scene.reset();
}

// The active scene goes first, while persistent objects are still there for its callbacks. Calling
// it twice is harmless, as the second call finds no active scene and an empty persistent one.
void Engine::Shutdown() {
  if (_active) DestroyScene(_active);
  if (_persistent && !_persistent->_objects.empty()) {
    ForEachSubsystem([&](Subsystem* s) { s->OnSceneUnloading(*_persistent); });
    for (SceneObject* r : _persistent->RootObjects()) QueueDestroy(r);
    ProcessDestroys();
    CompactComponentLists();
  }
}

// Reaches inactive and disabled components as well, unlike the focus and pause events.
void Engine::SendApplicationQuit() {
  ForEachComponent([](Component* c) {
    if (c->_awoken && !c->_destroyRequested) Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  });
}

void Engine::SendApplicationFocus(bool focus) {
  ForEachComponent([focus](Component* c) {
    if (c->_awoken && !c->_destroyRequested && c->isActiveAndEnabled())
      Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focus); });
  });
  // An app that has lost focus may be killed without another frame: what the
  // components stored just now goes to disk at once.
  if (!focus)
    if (auto* prefs = FindSubsystem<Preferences>()) prefs->Save();
}

// Saves only on entering the pause, and looks the store up without creating one.
void Engine::SendApplicationPause(bool paused) {
  ForEachComponent([paused](Component* c) {
    if (c->_awoken && !c->_destroyRequested && c->isActiveAndEnabled())
      Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  });
  if (paused)
    if (auto* prefs = FindSubsystem<Preferences>()) prefs->Save();
}

}  // namespace engine

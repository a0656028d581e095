#pragma once
// The base of everything that changes over time under the tween manager: value
// tweens, shakes and tween sequences. A tween is a pure function of its playhead:
// Goto(position) renders the state at that many seconds after its start (delay
// included), so tests can check values against a table of times.
//
// Timeline of one tween: [delay][cycle 1][cycle 2]...; each cycle lasts Cycle()
// seconds; Restart loops play every cycle forward, Yoyo loops play every other
// cycle backwards. Loops = -1 repeats without end.
//
// A tween may be tied to a target object: once the target is destroyed the tween
// is killed without callbacks, so getters and setters never touch a dead object.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/TweenEase.h"
#include "engine/scene/Ref.h"

namespace engine {

enum class LoopType { Restart, Yoyo };

class TweenManager;
class TweenSequence;

class Tween {
 public:
  using Callback = std::function<void()>;

  explicit Tween(float cycleDuration);
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- settings (may be changed until the tween starts) ----
  void SetEase(EaseType ease) { _ease = ease; }
  EaseType ease() const { return _ease; }
  void SetDelay(float seconds) { _delay = seconds > 0 ? seconds : 0; }
  float delay() const { return _delay; }
  // loops: the number of cycles (0 counts as 1), or -1 for no end.
  void SetLoops(int loops, LoopType type = LoopType::Restart);
  int loops() const { return _loops; }
  LoopType loopType() const { return _loopType; }
  // Unscaled tweens run on real time and keep going while the time scale is 0.
  void SetUpdate(bool unscaled) { _unscaled = unscaled; }
  bool unscaled() const { return _unscaled; }
  void SetId(std::string id) { _id = std::move(id); }
  const std::string& id() const { return _id; }
  // Ties the tween to an object's life; also the key for the manager's by-target calls.
  void SetTarget(const Object* target);
  const void* target() const { return _target; }
  // End values count from the start value (a move by rather than a move to).
  void SetRelative(bool relative) { _relative = relative; }
  void OnComplete(Callback cb) { _onComplete = std::move(cb); }
  // After every finished cycle, including the last.
  void OnStepComplete(Callback cb) { _onStepComplete = std::move(cb); }
  // After every render.
  void OnUpdate(Callback cb) { _onUpdate = std::move(cb); }

  // ---- state ----
  // Neither killed nor complete.
  bool IsActive() const { return !_killed && !_completed; }
  bool IsPlaying() const { return IsActive() && _playing; }
  bool IsComplete() const { return _completed; }
  bool IsKilled() const { return _killed; }
  bool HasStarted() const { return _started; }
  bool InSequence() const { return _parent != nullptr; }
  // Seconds since the start, delay included.
  double Elapsed() const { return _position; }
  // One cycle, in seconds.
  float CycleDuration() const { return Cycle(); }
  // Delay plus every cycle; infinity for endless loops.
  double TotalDuration() const;
  // Cycles finished so far.
  int CompletedLoops() const;

  // ---- control ----
  void Pause() { _playing = false; }
  void Play() { _playing = true; }
  // Stops the tween for good. With complete, it first jumps to its end (an
  // endless tween ends its current cycle) and runs OnComplete; without, no
  // callback runs. Safe to call from the tween's own callbacks.
  void Kill(bool complete = false);
  // Moves the playhead (seconds since the start, delay included). Moving forward
  // fires the callbacks that are passed; moving back (a parent sequence playing
  // backwards or rewinding) fires none.
  void Goto(double position);
  // True once the target given to SetTarget has been destroyed.
  bool TargetDestroyed() const { return _hasTarget && _targetLife.expired(); }
  // Nothing left to animate: the target is gone (a sequence: or every tween in it).
  // Checked every frame, paused or not.
  virtual bool Orphaned() const { return TargetDestroyed(); }

 protected:
  // Captures start values; runs once, when the delay has passed.
  virtual void Startup() {}
  // Shows the state at cycle time `to` (yoyo cycles already mapped back),
  // coming from cycle time `from`; backwards when the playhead runs back
  // through the cycle (a Yoyo loop's return, or a parent going back).
  virtual void Render(float from, float to, bool backwards) = 0;
  // A new cycle begins; restart: a Restart loop (play from the start again),
  // else a Yoyo loop turning round.
  virtual void BeginCycle(bool restart) {}
  virtual float Cycle() const { return _cycle; }
  virtual void OnKilled() {}
  // Rewinds to the start for a parent sequence's next loop.
  void Rewind();

  bool relative() const { return _relative; }
  float _cycle;

 private:
  friend class TweenManager;
  friend class TweenSequence;
  void KillSilently();
  void FinishCompletion();
  void Fire(const Callback& cb, const char* what);
  // Cycle index and time within it for a time since the end of the delay.
  void Locate(double local, long long& cycle, float& within) const;
  float Mapped(long long cycle, float within) const;
  bool Backwards(long long cycle) const;

  EaseType _ease;
  float _delay = 0;
  int _loops = 1;
  LoopType _loopType = LoopType::Restart;
  bool _unscaled = false;
  bool _relative = false;
  std::string _id;
  const void* _target = nullptr;
  std::weak_ptr<char> _targetLife;
  bool _hasTarget = false;
  Callback _onComplete, _onStepComplete, _onUpdate;

  double _position = 0;
  float _lastRendered = 0;
  bool _started = false;
  bool _playing = true;
  bool _completed = false;
  bool _killed = false;
  int _inGoto = 0;
  bool _completeRequested = false;
  bool _finishing = false;
  TweenSequence* _parent = nullptr;
};

}  // namespace engine

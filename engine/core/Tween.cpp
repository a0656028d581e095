#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Fixed steps of 1/60 s do not add up to whole seconds exactly.
constexpr double EPS = 1e-6;
// A huge step over a tiny cycle renders the last cycles only.
constexpr long long MAX_CYCLES_PER_STEP = 1000;
}  // namespace

Tween::Tween(float cycleDuration) : _cycle(cycleDuration > 0 ? cycleDuration : 0), _ease(DEFAULT_EASE) {}

void Tween::SetLoops(int loops, LoopType type) {
  _loops = loops < 0 ? -1 : std::max(loops, 1);
  _loopType = type;
}

void Tween::SetTarget(const Object* target) {
  _target = target;
  _hasTarget = target != nullptr;
  _targetLife = target ? target->LifeToken() : std::weak_ptr<char>();
}

double Tween::TotalDuration() const {
  if (_loops < 0) return std::numeric_limits<double>::infinity();
  return _delay + static_cast<double>(Cycle()) * _loops;
}

int Tween::CompletedLoops() const {
  const float d = Cycle();
  if (_completed) return _loops < 0 ? 0 : _loops;
  if (d <= 0 || _position <= _delay) return 0;
  return static_cast<int>(std::floor((_position - _delay + EPS) / d));
}

void Tween::Locate(double local, long long& cycle, float& within) const {
  const double d = Cycle();
  cycle = static_cast<long long>(std::floor(local / d));
  within = static_cast<float>(local - cycle * d);
  if (_loops >= 0 && cycle >= _loops) {
    cycle = _loops - 1;
    within = static_cast<float>(d);
  }
  within = std::clamp(within, 0.0f, static_cast<float>(d));
}

bool Tween::Backwards(long long cycle) const { return _loopType == LoopType::Yoyo && (cycle & 1); }

float Tween::Mapped(long long cycle, float within) const { return Backwards(cycle) ? Cycle() - within : within; }

void Tween::Fire(const Callback& cb, const char* what) {
  if (!cb) return;
  try {
    cb();
  } catch (const std::exception& e) {
    // A failing callback ends that callback only.
    Log::Error("Tween",
               std::string(what) + " callback" + (_id.empty() ? "" : " of '" + _id + "'") + " failed: " + e.what());
  }
}

void Tween::KillSilently() {
  if (_killed) return;
  _killed = true;
  OnKilled();
}

void Tween::Kill(bool complete) {
  if (_killed) return;
  if (complete && !_completed && !TargetDestroyed()) {
    if (_finishing) return;  // already on the way to the end
    if (_inGoto) {
      // Inside our own callback: finish once the current render unwinds.
      _completeRequested = true;
      return;
    }
    FinishCompletion();
  }
  KillSilently();
}

void Tween::FinishCompletion() {
  if (_loops < 0) {
    // An endless tween ends with the cycle it is in.
    long long cycle = 0;
    float within = 0;
    if (_position > _delay && Cycle() > 0) Locate(_position - _delay, cycle, within);
    _loops = static_cast<int>(std::min<long long>(cycle + 1, std::numeric_limits<int>::max()));
  }
  _finishing = true;
  Goto(TotalDuration());
  _finishing = false;
}

void Tween::Rewind() {
  if (_started) Goto(0);
  _position = 0;
  _completed = false;
}

void Tween::Goto(double position) {
  if (_killed) return;
  if (TargetDestroyed()) {
    KillSilently();
    return;
  }
  const double total = TotalDuration();
  if (position < 0) position = 0;
  if (position >= total - EPS) position = total;
  if (_completed && position >= _position) return;

  const double old = _position;
  const bool forward = position >= old;
  _position = position;
  const float d = Cycle();
  ++_inGoto;

  if (!forward) {
    // Only a parent sequence moves us back: render the state, fire nothing.
    _completed = false;
    if (_started) {
      long long cycle = 0;
      float within = 0;
      if (position > _delay && d > 0) Locate(position - _delay, cycle, within);
      float to = Mapped(cycle, within);
      Render(_lastRendered, to, true);
      _lastRendered = to;
    }
    --_inGoto;
    return;
  }

  if (position < _delay && !(d <= 0 && position >= total)) {
    --_inGoto;
    return;
  }
  if (!_started) {
    _started = true;
    Startup();
    if (_killed) {
      --_inGoto;
      return;
    }
  }

  bool done = position >= total;
  if (d <= 0) {
    Render(0, 0, false);
    _lastRendered = 0;
  } else {
    long long oldCycle = 0, newCycle = 0;
    float oldWithin = 0, newWithin = 0;
    if (old > _delay) Locate(old - _delay, oldCycle, oldWithin);
    Locate(position - _delay, newCycle, newWithin);
    if (newCycle - oldCycle > MAX_CYCLES_PER_STEP) {
      oldCycle = newCycle - 1;
      oldWithin = 0;
    }
    while (oldCycle < newCycle && !_killed) {
      // Finish the cycle we are in, then begin the next one.
      float from = Mapped(oldCycle, oldWithin), to = Mapped(oldCycle, d);
      Render(from, to, Backwards(oldCycle));
      _lastRendered = to;
      if (_killed) break;
      Fire(_onStepComplete, "step");
      if (_killed || _completeRequested) break;
      ++oldCycle;
      oldWithin = 0;
      BeginCycle(_loopType == LoopType::Restart);
      if (_loopType == LoopType::Restart) _lastRendered = 0;
    }
    if (!_killed && !_completeRequested) {
      float from = Mapped(newCycle, oldCycle == newCycle ? oldWithin : 0), to = Mapped(newCycle, newWithin);
      Render(from, to, Backwards(newCycle));
      _lastRendered = to;
    }
  }
  if (!_killed && !_completeRequested) Fire(_onUpdate, "update");
  if (done && !_killed && !_completeRequested) {
    _completed = true;
    Fire(_onStepComplete, "step");
    Fire(_onComplete, "complete");
  }
  --_inGoto;
  if (_completeRequested && _inGoto == 0) {
    _completeRequested = false;
    if (!_killed && !_completed) FinishCompletion();
    KillSilently();
  }
}

}  // namespace engine

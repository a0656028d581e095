/*
 * Lays children and callbacks on a timeline and plays them by turning the sequence's time into
 * each child's local time. Place and InsertCallback fill _items and stretch _length, which Cycle
 * reports as the length of one cycle. Render walks the items in the order they were added, not by
 * start time.
 */
#include "engine/core/TweenSequence.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr float EPS = 1e-6f;
}

void TweenSequence::Place(float at, std::shared_ptr<Tween> tween) {
  if (!tween) return;
  if (tween.get() == this || tween->_parent) {
    Log::Error("Tween", "a tween can belong to one sequence only; it was not added");
    return;
  }
  if (_started) Log::Warning("Tween", "a tween was added to a sequence that is already playing");
  if (tween->_loops < 0) {
    Log::Warning("Tween", "an endless tween inside a sequence plays one cycle only");
    // Cut before TotalDuration is read below, as _length needs a finite value.
    tween->_loops = 1;
  }
  at = std::max(at, 0.0f);
  tween->_parent = this;
  // Join reads this. With _length 3, appending a 2 second tween puts it at 3 and makes _length 5;
  // a Join then starts at 3 too.
  _lastStart = at;
  _length = std::max(_length, at + static_cast<float>(tween->TotalDuration()));
  _items.push_back({std::move(tween), nullptr, at});
}

void TweenSequence::Append(std::shared_ptr<Tween> tween) { Place(_length, std::move(tween)); }
void TweenSequence::Join(std::shared_ptr<Tween> tween) { Place(_lastStart, std::move(tween)); }
void TweenSequence::Insert(float at, std::shared_ptr<Tween> tween) { Place(at, std::move(tween)); }
void TweenSequence::AppendInterval(float seconds) { _length += std::max(seconds, 0.0f); }
void TweenSequence::AppendCallback(Callback cb) { InsertCallback(_length, std::move(cb)); }
void TweenSequence::InsertCallback(float at, Callback cb) {
  at = std::max(at, 0.0f);
  _length = std::max(_length, at);
  _items.push_back({nullptr, std::move(cb), at});
}

void TweenSequence::Render(float from, float to, bool backwards) {
  if (!backwards) {
    for (size_t i = 0; i < _items.size() && !IsKilled(); ++i) {
      Item& it = _items[i];
      if (to + EPS < it.start) continue;
      if (it.callback) {
        if (!it.fired) {
          it.fired = true;
          Fire(it.callback, "sequence");
        }
      } else {
        it.tween->Goto(to - it.start);
      }
    }
  } else {
    // Playing backwards (yoyo): children touched so far go back, last first.
    for (size_t i = _items.size(); i-- > 0 && !IsKilled();) {
      Item& it = _items[i];
      // With from 3 and to 1, a child starting at 2 had been reached and goes back to 0; the clamp
      // keeps it from getting -1.
      if (it.tween && from + EPS >= it.start) it.tween->Goto(std::max(to - it.start, 0.0f));
    }
  }
  if (!IsKilled() && Orphaned()) KillSilently();
}

bool TweenSequence::Orphaned() const {
  if (TargetDestroyed()) return true;
  bool anyTween = false;
  for (auto& it : _items)
    if (it.tween) {
      anyTween = true;
      if (!it.tween->IsKilled() && !it.tween->TargetDestroyed()) return false;
    }
  // False for a timeline of callbacks alone, which has no tweens to lose.
  return anyTween;
}

void TweenSequence::BeginCycle(bool restart) {
  // Last to first, so that where two children drive the same value, the earlier child is rewound
  // last and its start value stays.
  for (size_t i = _items.size(); i-- > 0;) {
    Item& it = _items[i];
    it.fired = false;
    if (restart && it.tween) it.tween->Rewind();
  }
}

void TweenSequence::OnKilled() {
  for (auto& it : _items)
    if (it.tween) it.tween->KillSilently();
}

}  // namespace engine

/*
 * Forwards timeline building to a sequence through a weak pointer, so the handle does not keep the
 * sequence alive. The building calls return this handle for chaining, while the setters inherited
 * from TweenHandle return a plain TweenHandle. In one chain, Append and its like must therefore
 * come before SetLoops or SetEase.
 */
#pragma once
// A handle to a tween sequence: everything a TweenHandle does, plus building
// the timeline. Adding a tween hands it to the sequence (see TweenSequence.h).
#include <memory>

#include "engine/core/TweenHandle.h"
#include "engine/core/TweenSequence.h"

namespace engine {

class TweenSequenceHandle : public TweenHandle {
 public:
  TweenSequenceHandle() = default;
  explicit TweenSequenceHandle(const std::shared_ptr<TweenSequence>& s) : TweenHandle(s), _sequence(s) {}

  TweenSequenceHandle& Append(const TweenHandle& t) {
    return Add([&](TweenSequence& s) { s.Append(t.Lock()); });
  }
  TweenSequenceHandle& Join(const TweenHandle& t) {
    return Add([&](TweenSequence& s) { s.Join(t.Lock()); });
  }
  TweenSequenceHandle& Insert(float at, const TweenHandle& t) {
    return Add([&](TweenSequence& s) { s.Insert(at, t.Lock()); });
  }
  TweenSequenceHandle& AppendInterval(float seconds) {
    return Add([&](TweenSequence& s) { s.AppendInterval(seconds); });
  }
  TweenSequenceHandle& AppendCallback(Tween::Callback cb) {
    return Add([&](TweenSequence& s) { s.AppendCallback(std::move(cb)); });
  }
  TweenSequenceHandle& InsertCallback(float at, Tween::Callback cb) {
    return Add([&](TweenSequence& s) { s.InsertCallback(at, std::move(cb)); });
  }

 private:
  template <class F>
  TweenSequenceHandle& Add(F&& f) {
    // If the sequence is gone, the tween is not handed over and stays with the manager, playing on
    // its own.
    if (auto s = _sequence.lock()) f(*s);
    return *this;
  }
  std::weak_ptr<TweenSequence> _sequence;
};

}  // namespace engine

#pragma once
// A small value type that points at a tween without keeping it alive. Every
// call is safe after the tween has finished or died: queries read false and
// commands do nothing. The setters return the handle so a tween can be set up
// in one expression:
//
//   _tween = DoFade(*_canvasGroup, 1, _duration).SetEase(EaseType::Linear).OnComplete([this] { ... });
#include <memory>
#include <string>

#include "engine/core/Tween.h"

namespace engine {

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<Tween> tween) : _tween(std::move(tween)) {}

  // The tween exists and is neither complete nor killed.
  bool IsActive() const {
    auto t = _tween.lock();
    return t && t->IsActive();
  }
  bool IsPlaying() const {
    auto t = _tween.lock();
    return t && t->IsPlaying();
  }
  bool IsComplete() const {
    auto t = _tween.lock();
    return t && t->IsComplete();
  }
  void Kill(bool complete = false) const {
    if (auto t = _tween.lock()) t->Kill(complete);
  }
  void Pause() const {
    if (auto t = _tween.lock()) t->Pause();
  }
  void Play() const {
    if (auto t = _tween.lock()) t->Play();
  }
  double Elapsed() const {
    auto t = _tween.lock();
    return t ? t->Elapsed() : 0.0;
  }

  TweenHandle SetEase(EaseType e) const {
    return Do([&](Tween& t) { t.SetEase(e); });
  }
  TweenHandle SetDelay(float s) const {
    return Do([&](Tween& t) { t.SetDelay(s); });
  }
  TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const {
    return Do([&](Tween& t) { t.SetLoops(loops, type); });
  }
  TweenHandle SetUpdate(bool unscaled) const {
    return Do([&](Tween& t) { t.SetUpdate(unscaled); });
  }
  TweenHandle SetId(std::string id) const {
    return Do([&](Tween& t) { t.SetId(std::move(id)); });
  }
  TweenHandle SetTarget(const Object* o) const {
    return Do([&](Tween& t) { t.SetTarget(o); });
  }
  TweenHandle SetRelative(bool r = true) const {
    return Do([&](Tween& t) { t.SetRelative(r); });
  }
  TweenHandle OnComplete(Tween::Callback cb) const {
    return Do([&](Tween& t) { t.OnComplete(std::move(cb)); });
  }
  TweenHandle OnStepComplete(Tween::Callback cb) const {
    return Do([&](Tween& t) { t.OnStepComplete(std::move(cb)); });
  }
  TweenHandle OnUpdate(Tween::Callback cb) const {
    return Do([&](Tween& t) { t.OnUpdate(std::move(cb)); });
  }

  // The tween itself while it exists (for sequences and tests), else null.
  std::shared_ptr<Tween> Lock() const { return _tween.lock(); }
  bool operator==(const TweenHandle& o) const { return Lock() == o.Lock(); }

 private:
  template <class F>
  TweenHandle Do(F&& f) const {
    if (auto t = _tween.lock()) f(*t);
    return *this;
  }
  std::weak_ptr<Tween> _tween;
};

}  // namespace engine

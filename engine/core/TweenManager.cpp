/*
 * Keeps the top-level tweens in one list, advances them on each Update and applies kill, pause and
 * play by id or target. New tweens enter through Add or CreateSequence, and the caller gets only a
 * weak handle, so the list is what keeps a running tween alive. Update removes entries after its
 * loop, not during it; until then Managed filters out the ones that have ended. A tween placed in
 * a sequence leaves the list the same way and lives on in the sequence's items.
 */
#include "engine/core/TweenManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {
// A tween that only waits for its delay, then calls back.
class DelayedCallTween : public Tween {
 public:
  // Zero length: the delay set in DelayedCall is the whole wait, and completion triggers the
  // callback.
  DelayedCallTween() : Tween(0) {}

 protected:
  void Render(float, float, bool) override {}
};

bool Managed(const std::shared_ptr<Tween>& t) { return t->IsActive() && !t->InSequence(); }
// Tweens without an id are never reached by id, not even by the empty one.
bool HasId(const Tween& t, const std::string& id) { return !id.empty() && t.id() == id; }
}  // namespace

TweenManager& TweenManager::Get() { return Engine::Get().GetSubsystem<TweenManager>(); }

TweenHandle TweenManager::Add(std::shared_ptr<Tween> tween) {
  if (!tween) return {};
  // The handle is made before the move below empties the pointer.
  TweenHandle h(tween);
  _tweens.push_back(std::move(tween));
  return h;
}

TweenSequenceHandle TweenManager::CreateSequence() {
  auto s = std::make_shared<TweenSequence>();
  TweenSequenceHandle h(s);
  _tweens.push_back(std::move(s));
  return h;
}

TweenHandle TweenManager::Shake(float duration, const ShakeSettings& settings, TweenShake::Begin begin,
                                TweenShake::Apply apply) {
  return Add(TweenShake::MakeShake(duration, settings, std::move(begin), std::move(apply)));
}

TweenHandle TweenManager::Punch(float duration, Vec3 punch, int vibrato, float elasticity, TweenShake::Begin begin,
                                TweenShake::Apply apply) {
  return Add(TweenShake::MakePunch(duration, punch, vibrato, elasticity, std::move(begin), std::move(apply)));
}

TweenHandle TweenManager::DelayedCall(float delay, Tween::Callback callback) {
  auto t = std::make_shared<DelayedCallTween>();
  t->SetDelay(delay);
  t->OnComplete(std::move(callback));
  return Add(std::move(t));
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
  // Tweens added by callbacks wait for the next frame.
  const size_t n = _tweens.size();
  // An index and a copied pointer, because a callback that adds a tween can reallocate the vector
  // and would invalidate iterators or references into it.
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<Tween> t = _tweens[i];
    if (!Managed(t)) continue;
    // Tested before the paused check, so a paused tween whose target has died is dropped too, and
    // before Goto, so its setter is not run on a destroyed target.
    if (t->Orphaned()) {
      t->KillSilently();
      continue;
    }
    if (!t->_playing) continue;
    try {
      t->Goto(t->Elapsed() + (t->unscaled() ? unscaledDeltaTime : deltaTime));
    } catch (const std::exception& e) {
      // A getter or setter that throws ends its tween, not the frame.
      Log::Error("Tween",
                 std::string("tween") + (t->id().empty() ? "" : " '" + t->id() + "'") + " stopped: " + e.what());
      t->KillSilently();
    }
  }
  // Tweens handed to a sequence go as well; the sequence now owns them and drives them from its
  // Render.
  std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !Managed(t); });
}

template <class Pred, class Act>
int TweenManager::ForEach(Pred&& pred, Act&& act) {
  // A snapshot: callbacks run by the action may add or kill tweens.
  std::vector<std::shared_ptr<Tween>> hit;
  // The matches are picked before the first action runs, so the returned count includes a tween
  // that an earlier action's callback has killed in the meantime.
  for (auto& t : _tweens)
    if (Managed(t) && pred(*t)) hit.push_back(t);
  for (auto& t : hit) act(*t);
  return static_cast<int>(hit.size());
}

int TweenManager::Kill(const std::string& id, bool complete) {
  return ForEach([&](Tween& t) { return HasId(t, id); }, [&](Tween& t) { t.Kill(complete); });
}
int TweenManager::Kill(const Object* target, bool complete) {
  return ForEach([&](Tween& t) { return target && t.target() == target; }, [&](Tween& t) { t.Kill(complete); });
}
int TweenManager::KillAll(bool complete) {
  return ForEach([](Tween&) { return true; }, [&](Tween& t) { t.Kill(complete); });
}
int TweenManager::Pause(const std::string& id) {
  return ForEach([&](Tween& t) { return HasId(t, id); }, [](Tween& t) { t.Pause(); });
}
int TweenManager::Pause(const Object* target) {
  return ForEach([&](Tween& t) { return target && t.target() == target; }, [](Tween& t) { t.Pause(); });
}
int TweenManager::Play(const std::string& id) {
  return ForEach([&](Tween& t) { return HasId(t, id); }, [](Tween& t) { t.Play(); });
}
int TweenManager::Play(const Object* target) {
  return ForEach([&](Tween& t) { return target && t.target() == target; }, [](Tween& t) { t.Play(); });
}

int TweenManager::ActiveCount() const {
  // Finished tweens can stay in the list until the next Update, so the list's size would count too
  // many.
  return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(), Managed));
}
int TweenManager::ActiveCount(const std::string& id) const {
  return static_cast<int>(
      std::count_if(_tweens.begin(), _tweens.end(), [&](auto& t) { return Managed(t) && HasId(*t, id); }));
}
int TweenManager::PlayingCount(const std::string& id) const {
  return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(),
                                        [&](auto& t) { return Managed(t) && HasId(*t, id) && t->IsPlaying(); }));
}

}  // namespace engine

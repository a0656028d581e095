#pragma once
// Runs every tween of the game. It advances after the frame's sequences have
// been resumed (PostSequences), each tween by the scaled frame time or, if it
// was set to unscaled, by the real frame time. Tweens made during the advance
// (in callbacks) join in the next frame. Finished and killed tweens are dropped.
//
//   auto& tweens = TweenManager::Get();
//   tweens.To<float>([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 1.0f).SetUpdate(true);
//   tweens.Kill("Lesson");
//
// Warning: To() touches whatever its getter and setter capture. Tie the tween
// to that object with SetTarget (the Do... shortcuts do it) so that it dies with
// it; an untied tween outlives scene loads.
//
// Id and target calls act on top-level tweens (a sequence's children go with it).
// The empty id and a null target reach nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TweenHandle.h"
#include "engine/core/TweenSequenceHandle.h"
#include "engine/core/TweenShake.h"
#include "engine/core/TweenValue.h"
#include "engine/scene/Subsystem.h"

namespace engine {

class TweenManager : public Subsystem {
 public:
  // The running engine's manager.
  static TweenManager& Get();

  void PostSequences(float deltaTime, float unscaledDeltaTime) override { Update(deltaTime, unscaledDeltaTime); }
  // Advances every playing tween; callable without an engine (tests).
  void Update(float deltaTime, float unscaledDeltaTime);

  // Starts managing a tween made elsewhere; it plays from the next advance.
  TweenHandle Add(std::shared_ptr<Tween> tween);
  template <class T>
  TweenHandle To(typename TweenValue<T>::Getter getter, typename TweenValue<T>::Setter setter, T endValue,
                 float duration) {
    return Add(std::make_shared<TweenValue<T>>(std::move(getter), std::move(setter), endValue, duration));
  }
  TweenSequenceHandle CreateSequence();
  TweenHandle Shake(float duration, const ShakeSettings& settings, TweenShake::Begin begin, TweenShake::Apply apply);
  TweenHandle Punch(float duration, Vec3 punch, int vibrato, float elasticity, TweenShake::Begin begin,
                    TweenShake::Apply apply);
  // Calls back once after `delay` seconds.
  TweenHandle DelayedCall(float delay, Tween::Callback callback);

  // Each returns how many tweens it reached.
  int Kill(const std::string& id, bool complete = false);
  int Kill(const Object* target, bool complete = false);
  int KillAll(bool complete = false);
  int Pause(const std::string& id);
  int Pause(const Object* target);
  int Play(const std::string& id);
  int Play(const Object* target);

  // Active top-level tweens (all, or with that id).
  int ActiveCount() const;
  int ActiveCount(const std::string& id) const;
  int PlayingCount(const std::string& id) const;

 private:
  template <class Pred, class Act>
  int ForEach(Pred&& pred, Act&& act);
  std::vector<std::shared_ptr<Tween>> _tweens;
};

}  // namespace engine

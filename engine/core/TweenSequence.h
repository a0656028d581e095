#pragma once
// A timeline of tweens and callbacks that plays as one tween: it has its own
// delay, loops, id, pause and kill. Children are placed when added:
//   Append          at the current end of the timeline
//   Join            at the start of the last appended or inserted tween
//   Insert          at a given time
//   AppendInterval  lengthens the timeline
//   AppendCallback  a call at the current end (InsertCallback: at a given time)
// A child's start value is read when the playhead first reaches it. Each Restart
// loop rewinds the children and plays them again from the values they started
// with; callbacks fire once per loop when passed forwards (a Yoyo loop passes
// them on its forward cycles only). A sequence whose
// tweens have all died with their targets dies too.
//
// Warning: a tween handed to a sequence belongs to it: the manager stops
// updating it, and its own id, pause and unscaled setting are ignored. Endless
// loops are not allowed inside a sequence (they are cut to one cycle).
#include <memory>
#include <vector>

#include "engine/core/Tween.h"

namespace engine {

class TweenSequence : public Tween {
 public:
  TweenSequence() : Tween(0) { SetEase(EaseType::Linear); }

  void Append(std::shared_ptr<Tween> tween);
  void Join(std::shared_ptr<Tween> tween);
  void Insert(float atSeconds, std::shared_ptr<Tween> tween);
  void AppendInterval(float seconds);
  void AppendCallback(Callback callback);
  void InsertCallback(float atSeconds, Callback callback);

  size_t ChildCount() const { return _items.size(); }
  bool Orphaned() const override;

 protected:
  float Cycle() const override { return _length; }
  void Render(float from, float to, bool backwards) override;
  void BeginCycle(bool restart) override;
  void OnKilled() override;

 private:
  struct Item {
    std::shared_ptr<Tween> tween;
    Callback callback;
    float start = 0;
    bool fired = false;
  };
  void Place(float at, std::shared_ptr<Tween> tween);

  std::vector<Item> _items;
  float _length = 0;
  float _lastStart = 0;
};

}  // namespace engine

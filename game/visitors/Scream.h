#pragma once
// A screamer figure. It waits (inactive) until ScreamsManager brings it out,
// then stands where it is until the player looks at it: the head turns, it
// screams and lunges, and it is put away back at its starting place.
#include "engine/core/Math.h"
#include "engine/core/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Transform;
}
class ScreamAnimator;

class Scream : public engine::Component {
  LO_COMPONENT(Scream)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;

  // Activates the figure's object. Called by ScreamsManager.
  void Enable();
  // Called by the look ray every frame the empty-handed player looks at the
  // figure's collider; starts the fright unless it is already running.
  void Play();
  // The fright: head turn with the sound, then the lunge.
  virtual void ScreamPlayer();

  bool isPlay() const { return _isPlay; }
  engine::Vec3 startPosition() const { return _startPosition; }

 private:
  void OnEndPlay();

  // Optional: switched on only during the lunge (limb twitching).
  engine::Ref<ScreamAnimator> _animator;
  engine::Vec3 _addToPositionForMove{0, 0, 0};
  engine::Ref<engine::Transform> _head;
  engine::Vec3 _headRotationAfterPlay{0, 0, 0};
  float _moveTime = 2;
  engine::Vec3 _startPosition{0, 0, 0};
  bool _isPlay = false;
  bool _startPositionKnown = false;
  engine::TweenHandle _headTween;
  engine::TweenHandle _moveTween;
};

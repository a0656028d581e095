#pragma once
// The tutorial's highlight of one station: the thing's outline lit and an
// arrow above it bouncing along one local axis between two values (0.5 s each
// way, endlessly, on real time). Every lesson arrow shares the animation id
// "Lesson", so ending one lesson stops every running lesson animation.
#include <string>

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {
class Outline;
}

class LessonHighlight {
 public:
  static constexpr const char* LESSON_TWEEN_ID = "Lesson";
  static constexpr float HALF_PERIOD = 0.5f;
  enum class Axis { X, Y, Z };

  LessonHighlight(Axis axis, float a, float b) : _axis(axis), _a(a), _b(b) {}

  // Sets lessonIsPlay, lights the outline (if any), shows the arrow and starts
  // its bounce.
  void Show(engine::Transform* arrow, engine::Outline* outline);
  // Stops every "Lesson" animation, hides the arrow, clears lessonIsPlay.
  void End(engine::Transform* arrow);

  bool lessonIsPlay() const { return _lessonIsPlay; }
  float a() const { return _a; }
  float b() const { return _b; }

 private:
  Axis _axis;
  float _a, _b;
  bool _lessonIsPlay = false;
};

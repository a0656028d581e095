#pragma once
// The button of the roller shutter over the serving window. Each use rolls
// the shutter down (closing the window and sending the visitor away) or back
// up. The shutter's object is shown exactly while the window is closed or
// closing; ShutterCloseHandler is raised as the descent starts.
#include "engine/core/Event.h"
#include "engine/core/TweenHandle.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/kiosk/InterectableItem.h"
#include "game/kiosk/LessonHighlight.h"

class ButtonRollerShutters : public InterectableItem {
  LO_COMPONENT(ButtonRollerShutters)
 public:
  static constexpr const char* SHUTTER_SOUND = "Shutter";
  static constexpr float ROLL_TIME = 2;

  engine::Event<> ShutterCloseHandler;

  void Fields(engine::FieldVisitor& v) override;
  void OnInteract() override;
  void ShowLesson();
  bool lessonIsPlay() const { return _lesson.lessonIsPlay(); }

  // Closed or closing.
  bool windowClosed() const;

  // Set in scene data; exposed for code-built scenes and tests.
  void SetShutter(engine::Transform* shutter, float closedY, float openY) {
    _shutter = shutter;
    _shutterPositionWhenCloseWindow = closedY;
    _shutterStartPosition = openY;
  }

 private:
  engine::Ref<engine::Transform> _shutter;
  float _shutterPositionWhenCloseWindow = 1.6f;
  float _shutterStartPosition = 2.4f;
  engine::Ref<engine::Transform> _arrowCanvas;
  LessonHighlight _lesson{LessonHighlight::Axis::Y, 0.15f, 0.3f};
  engine::TweenHandle _roll;
};

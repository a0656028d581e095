/*
 * Starts and stops a station's tutorial highlight. Show marks the lesson as running, then lights
 * the outline and loops a two-step arrow tween; End kills the tween, hides the arrow and clears
 * the mark, but leaves the outline alone.
 */
#include "game/kiosk/LessonHighlight.h"

#include "engine/core/TweenManager.h"
#include "engine/core/TweenTransform.h"
#include "engine/render/Outline.h"
#include "engine/scene/SceneObject.h"

namespace {

engine::TweenHandle MoveAlong(engine::Transform& t, LessonHighlight::Axis axis, float to) {
  using Axis = LessonHighlight::Axis;
  switch (axis) {
    case Axis::X:
      return engine::DoLocalMoveX(t, to, LessonHighlight::HALF_PERIOD);
    case Axis::Y:
      return engine::DoLocalMoveY(t, to, LessonHighlight::HALF_PERIOD);
    case Axis::Z: {
      engine::Vec3 p = t.localPosition();
      return engine::DoLocalMove(t, {p.x, p.y, to}, LessonHighlight::HALF_PERIOD);
    }
  }
  return {};
}

}  // namespace

void LessonHighlight::Show(engine::Transform* arrow, engine::Outline* outline) {
  // Set before the arrow check, so a lesson without an arrow still counts as running until End.
  _lessonIsPlay = true;
  if (outline) outline->SetEnabled(true);
  if (!arrow) return;
  arrow->gameObject().SetActive(true);
  auto seq = engine::TweenManager::Get().CreateSequence();
  // With 1.5 and 2, the arrow takes 0.5 s to reach 1.5 and 0.5 s to reach 2.
  seq.Append(MoveAlong(*arrow, _axis, _a)).Append(MoveAlong(*arrow, _axis, _b));
  seq.SetLoops(-1, engine::LoopType::Restart).SetUpdate(true).SetId(LESSON_TWEEN_ID).SetTarget(arrow);
}

void LessonHighlight::End(engine::Transform* arrow) {
  engine::TweenManager::Get().Kill(LESSON_TWEEN_ID);
  if (arrow) arrow->gameObject().SetActive(false);
  _lessonIsPlay = false;
}

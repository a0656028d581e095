#pragma once
// The open shawarma on the board. The board switches this component on when
// every ingredient is laid; using it wraps them: the ingredient views go, the
// ready shawarma appears, and the component switches itself off again.
#include <vector>

#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"
#include "game/kiosk/LessonHighlight.h"

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

class ShavermOpen : public InterectableItem {
  LO_COMPONENT(ShavermOpen)
public:
  static constexpr const char *WRAP_SOUND = "Click3";

  void Fields(engine::FieldVisitor &v) override;
  void OnInteract() override;

  void ShowLesson();
  bool lessonIsPlay() const { return _lesson.lessonIsPlay(); }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetParts(engine::SceneObject *readyShaverm,
                std::vector<engine::Ref<engine::SceneObject>> ingredients,
                engine::Transform *arrow = nullptr);

private:
  engine::Ref<engine::SceneObject> _readyShaverm;
  std::vector<engine::Ref<engine::SceneObject>> _allIngridients;
  engine::Ref<engine::Transform> _arrowCanvas;
  LessonHighlight _lesson{LessonHighlight::Axis::Y, 1.5f, 2.0f};
};

#pragma once
// The vertical grill. While it is on its glow shows and the meat spit turns,
// and using it fills the meat stock (a refill point whose IsEnable means "on").
// It is switched by its own switch, and shut down with the kiosk lights.
#include "engine/scene/Ref.h"
// The refill point's inline setter needs the whole stock class.
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/LessonHighlight.h"
#include "game/kiosk/ReplenishmentIngredients.h"

namespace engine {
class SceneObject;
class Transform;
} // namespace engine
class Rotate;

class ShawarmaAppliance : public ReplenishmentIngredients {
  LO_COMPONENT(ShawarmaAppliance)
public:
  void Fields(engine::FieldVisitor &v) override;
  // Brings the glow and the spit in line with IsEnable.
  void Start() override;
  void OnLookEnter() override;
  void OnInteract() override;

  // Toggles the grill: glow and spit follow the new state.
  void SetEnabled();
  using engine::Component::SetEnabled;

  void ShowLesson();
  bool lessonIsPlay() const { return _lesson.lessonIsPlay(); }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetParts(engine::SceneObject *glow, Rotate *meat,
                engine::Transform *arrow = nullptr);

  engine::Ref<engine::SceneObject> Light;

private:
  void ApplyState();

  engine::Ref<Rotate> _meat;
  engine::Ref<engine::Transform> _arrowCanvas;
  LessonHighlight _lesson{LessonHighlight::Axis::Y, 1.9f, 1.7f};
};

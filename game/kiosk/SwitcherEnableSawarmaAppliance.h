#pragma once
// The grill's switch. It reacts to the look and can be used only while the
// kiosk lights are on; each use toggles the grill.
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"
#include "game/kiosk/LessonHighlight.h"

namespace engine {
class Transform;
}
class KioskLightsControll;
class ShawarmaAppliance;

class SwitcherEnableSawarmaAppliance : public InterectableItem {
  LO_COMPONENT(SwitcherEnableSawarmaAppliance)
public:
  void Fields(engine::FieldVisitor &v) override;
  void OnLookEnter() override;
  void OnInteract() override;

  void ShowLesson();
  bool lessonIsPlay() const { return _lesson.lessonIsPlay(); }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetParts(KioskLightsControll *lights, ShawarmaAppliance *grill,
                engine::Transform *arrow = nullptr);

private:
  // The lights' state; a missing light controller counts as dark (and is
  // reported).
  bool LightsOn() const;

  engine::Ref<KioskLightsControll> _kioskLightsControll;
  engine::Ref<ShawarmaAppliance> _shawarmaAppliance;
  engine::Ref<engine::Transform> _arrowCanvas;
  LessonHighlight _lesson{LessonHighlight::Axis::Y, 0.3f, 0.2f};
};

#pragma once
// The assembly board on the front counter: the receiver on which a shawarma
// is put together, lavash first. Drinks looked onto it go on to the serving
// window's receiver. When every ingredient shows, the board switches itself
// off and the open shawarma on it becomes usable.
#include "game/kiosk/InterectableCollector.h"
#include "game/kiosk/LessonHighlight.h"

namespace engine {
class Transform;
}
class ShavermOpen;

class Board : public InterectableCollector {
  LO_COMPONENT(Board)
 public:
  static constexpr const char* LAVASH_KEY = "Lavash";
  static constexpr const char* COLA_KEY = "Cola";
  static constexpr const char* COFFEE_KEY = "Coffee";
  // Where the arrow rests once the lesson is over.
  static constexpr float ARROW_REST_Y = 2.0f;

  void Fields(engine::FieldVisitor& v) override;
  bool TryCollect(CollectItem* item) override;
  void ShowLesson();
  bool lessonIsPlay() const { return _lesson.lessonIsPlay(); }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetParts(ShavermOpen* openShaverma, InterectableCollector* windowFakeCollector,
                engine::Transform* arrow = nullptr);

 protected:
  void Collect(const std::string& key) override;

 private:
  // The open shawarma, switched on when the board is complete.
  engine::Ref<ShavermOpen> _openShaverma;
  engine::Ref<engine::Transform> _arrowCanvas;
  engine::Ref<InterectableCollector> _windowFakeCollector;
  LessonHighlight _lesson{LessonHighlight::Axis::Y, 1.5f, 2.0f};
};

#pragma once
// The card reader at the window: using it hands every ready product on the
// counter (by the names of their objects) to the visitor at the window, which
// settles the order, and switches the assembly board on again.
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/kiosk/InterectableItem.h"
#include "game/kiosk/LessonHighlight.h"

namespace engine {
class SceneObject;
}
class Board;
class HumansSpawner;

class CardReader : public InterectableItem {
  LO_COMPONENT(CardReader)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnInteract() override;
  void ShowLesson();
  bool lessonIsPlay() const { return _lesson.lessonIsPlay(); }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetParts(Board* board, HumansSpawner* spawner, std::vector<engine::Ref<engine::SceneObject>> readyProducts);

 private:
  engine::Ref<Board> _board;
  engine::Ref<HumansSpawner> _clientSpawner;
  std::vector<engine::Ref<engine::SceneObject>> _readyProducts;
  engine::Ref<engine::Transform> _arrowCanvas;
  LessonHighlight _lesson{LessonHighlight::Axis::Y, 0.15f, 0.3f};
};

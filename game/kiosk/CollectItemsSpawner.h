#pragma once
// A stock: each completed use hands a fresh item from its template straight
// into the hand. A limited stock counts down to empty (its full-stock view
// hides) and is topped up by a refill point up to its capacity; an unlimited
// one never runs out.
#include "engine/data/SceneLoader.h"
#include "game/kiosk/InterectableItem.h"
#include "game/kiosk/LessonHighlight.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class CollectItem;

class CollectItemsSpawner : public InterectableItem {
  LO_COMPONENT(CollectItemsSpawner)
 public:
  // Capacity of a stock whose scene count is 0.
  static constexpr int DEFAULT_CAPACITY = 3;

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnInteract() override;

  // Adds up to the capacity; an empty stock shows its full-stock view again.
  void AddCollectItem(int addValue);
  void ShowLesson();

  int count() const { return _count; }
  int startCount() const { return _startCount; }
  bool isUnlimit() const { return _isUnlimit; }
  bool lessonIsPlay() const { return _lesson.lessonIsPlay(); }
  // The item handed out by the last use (null if none was, or it is gone).
  CollectItem* lastItem() const { return _lastItem.Get(); }

  // Set in scene data; exposed for code-built scenes and tests.
  void SetStock(engine::TemplateRef itemTemplate, bool isUnlimit, int count,
                engine::SceneObject* fullItemsVizualizeObject = nullptr);
  void SetArrow(engine::Transform* arrow) { _arrowCanvas = arrow; }

 private:
  engine::TemplateRef _itemTemplate;
  bool _isUnlimit = true;
  engine::Ref<engine::Transform> _arrowCanvas;
  int _count = 0;
  engine::Ref<engine::SceneObject> _fullItemsVizualizeObject;
  int _startCount = 0;
  LessonHighlight _lesson{LessonHighlight::Axis::Y, 0.5f, 0.3f};
  engine::Ref<CollectItem> _lastItem;
};

/*
 * Sorts what the player brings to the board. A drink is passed to the window receiver and removed
 * from the hand; any other key except the lavash is refused until the lavash view shows. What
 * passes goes through the base receiver's checks and reaches Collect, which shows the view, tests
 * whether the board is complete and ends a running lesson.
 */
#include "game/kiosk/Board.h"

#include "engine/data/Fields.h"
#include "engine/render/Outline.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/InterectableItem.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/kiosk/ShavermOpen.h"

LO_REGISTER_COMPONENT(Board);

void Board::Fields(engine::FieldVisitor& v) {
  InterectableCollector::Fields(v);
  v("_openShaverma", _openShaverma);
  v("_arrowCanvas", _arrowCanvas);
  v("_windowFakeCollector", _windowFakeCollector);
}

void Board::SetParts(ShavermOpen* openShaverma, InterectableCollector* windowFakeCollector, engine::Transform* arrow) {
  _openShaverma = openShaverma;
  _windowFakeCollector = windowFakeCollector;
  _arrowCanvas = arrow;
}

bool Board::TryCollect(CollectItem* item) {
  if (!item) return false;
  const std::string& key = item->key();
  if (key == COLA_KEY || key == COFFEE_KEY) {
    // A drink goes on to the window; it leaves the hand whatever the window
    // says, and false keeps the look ray from consuming it a second time.
    if (InterectableCollector* window = _windowFakeCollector.Get()) window->TryCollect(item);
    if (RaycastInteractor* r = _raycaster.Get()) r->OnItemInHandCollect();
    return false;
  }
  if (key != LAVASH_KEY && !IsShowing(LAVASH_KEY)) return false;
  return InterectableCollector::TryCollect(item);
}

void Board::Collect(const std::string& key) {
  // The base call comes first because it activates the view that the loop below tests.
  InterectableCollector::Collect(key);
  // An empty view map never counts as complete, and a null view blocks completion too.
  bool complete = !_collectItemsObjectsViews.empty();
  for (auto& [k, view] : _collectItemsObjectsViews)
    if (!view || !view->activeSelf()) complete = false;
  if (complete) {
    if (ShavermOpen* open = _openShaverma.Get()) open->engine::Component::SetEnabled(true);
    SetEnabled(false);
  }
  if (_lesson.lessonIsPlay()) {
    engine::Transform* arrow = _arrowCanvas.Get();
    _lesson.End(arrow);
    if (arrow) {
      engine::Vec3 p = arrow->localPosition();
      // Set after End has stopped the bounce, which would otherwise keep moving y between 1.5 and
      // 2.
      arrow->SetLocalPosition({p.x, ARROW_REST_Y, p.z});
    }
  }
}

void Board::ShowLesson() { _lesson.Show(_arrowCanvas.Get(), _outline.Get()); }

#include "game/devices/CardReader.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/kiosk/Board.h"
#include "game/visitors/Human.h"
#include "game/visitors/HumansSpawner.h"

using namespace engine;

LO_REGISTER_COMPONENT(CardReader);

void CardReader::Fields(FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_board", _board);
  v("_clientSpawner", _clientSpawner);
  v("_readyProducts", _readyProducts);
  v("_arrowCanvas", _arrowCanvas);
}

void CardReader::SetParts(Board* board, HumansSpawner* spawner, std::vector<Ref<SceneObject>> readyProducts) {
  _board = board;
  _clientSpawner = spawner;
  _readyProducts = std::move(readyProducts);
}

void CardReader::ShowLesson() { _lesson.Show(_arrowCanvas.Get(), outline.Get()); }

void CardReader::OnInteract() {
  if (!isPlayerLooking) return;
  InterectableItem::OnInteract();
  HumansSpawner* spawner = _clientSpawner.Get();
  if (!spawner) {
    Log::Error("CardReader", "on \"" + gameObject().name + "\": no _clientSpawner to find the visitor");
    return;
  }
  Human* client = spawner->curClient();
  if (!client) return;
  std::vector<std::string> handed;
  for (const Ref<SceneObject>& product : _readyProducts)
    if (SceneObject* o = product.Get(); o && o->activeSelf()) {
      handed.push_back(o->name);
      o->SetActive(false);
    }
  client->OnBuy(handed);
  if (Board* board = _board.Get())
    board->SetEnabled(true);
  else
    Log::Error("CardReader", "on \"" + gameObject().name + "\": no _board to switch on again");
  if (_lesson.lessonIsPlay()) _lesson.End(_arrowCanvas.Get());
}

#pragma once
// What the kiosk lights need from the visitor spawner: the event it raises
// each time a visitor has walked away. The spawner derives from this, so the
// lights can be wired to it in scene data before the rest of the visitor
// logic exists.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

class ClientMoveAwaySource : public engine::Component {
public:
  // Raised after a visitor has left and been removed.
  engine::Event<> ClientMoveAwayHandler;
};

/*
 * A use counts only while the player looks at the monitor; it runs the base interaction and then
 * hands over to the manager's EnableCamera. Without a manager it logs an error and opens nothing.
 */
#include "game/devices/SecureDisplay.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/devices/SecureDisplayManager.h"

LO_REGISTER_COMPONENT(SecureDisplay);

void SecureDisplay::Fields(engine::FieldVisitor &v) {
  InterectableItem::Fields(v);
  v("_manager", _manager);
}

void SecureDisplay::SetManager(SecureDisplayManager *manager) { _manager = manager; }

void SecureDisplay::OnInteract() {
  if (!isPlayerLooking) return;
  InterectableItem::OnInteract();
  if (!_manager) {
    engine::Log::Error("SecureDisplay", name() + ": no _manager, the camera view cannot open");
    return;
  }
  _manager->EnableCamera();
}

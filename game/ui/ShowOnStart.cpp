/*
 * Calls Show on the HideShow component of the same object at Start, and logs an error when there
 * is none.
 */
#include "game/ui/ShowOnStart.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/ui/HideShow.h"

LO_REGISTER_COMPONENT(ShowOnStart);

void ShowOnStart::Start() {
  if (HideShow* panel = gameObject().GetComponent<HideShow>())
    panel->Show();
  else
    engine::Log::Error("ShowOnStart", "'" + gameObject().name + "' has no HideShow to show");
}

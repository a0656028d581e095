/*
 * Asks ApplicationManager once, at start, which platform applies and activates one of two objects.
 */
#include "game/ui/ObjectPlatform.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/shell/ApplicationManager.h"

LO_REGISTER_COMPONENT(ObjectPlatform);

using namespace engine;

void ObjectPlatform::Fields(FieldVisitor& v) {
  v("_mobileSprite", _mobileSprite);
  v("_desktopSprite", _desktopSprite);
}

void ObjectPlatform::Start() {
  ApplicationManager* app = ApplicationManager::Instance();
  // Without the manager both objects keep the active state they were given.
  if (!app) {
    Log::Error("ObjectPlatform", "no ApplicationManager to tell the platform of '" + gameObject().name + "'");
    return;
  }
  // One flag drives both, so when both are set exactly one is activated.
  const bool mobile = app->IsMobile();
  if (_mobileSprite) _mobileSprite->SetActive(mobile);
  if (_desktopSprite) _desktopSprite->SetActive(!mobile);
}

#include "game/visitors/DialogManager.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

LO_REGISTER_COMPONENT(DialogManager);

void DialogManager::Fields(engine::FieldVisitor& v) {
  v("_dialogs", _dialogs);
  v("_dialogsAfterBuySawarma", _dialogsAfterBuySawarma);
  v("_dialogsAfterCloseShutter", _dialogsAfterCloseShutter);
  v("_questionDialogs", _questionDialogs);
}

void DialogManager::Init() {
  if (!TryRegister(this)) engine::SceneObject::Destroy(&gameObject());
}

void DialogManager::OnDestroy() { Unregister(this); }

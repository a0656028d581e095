#include "game/ui/Panel.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiTweens.h"
#include "game/ads/ADSManager.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/ui/PanelManager.h"

using namespace engine;

LO_REGISTER_COMPONENT(Panel);

void Panel::Fields(FieldVisitor& v) {
  v("_panelType", _panelType);
  v("_duration", _duration);
}

void Panel::Init(FirstPersonCharacterLookInput* cameraController, PanelManager* manager, const std::string& hashKey) {
  _cameraController = cameraController;
  panelManager = manager;
  _hashKey = hashKey;
  _canvasGroup = gameObject().GetComponent<CanvasGroup>();
  if (_canvasGroup) _canvasGroup->SetAlpha(0);
  Active();
}

void Panel::Active() {
  _closing = false;
  gameObject().SetActive(true);
  // Real time: a panel opened over a paused or frozen game must still show.
  if (_canvasGroup) DoFade(*_canvasGroup, 1, _duration).SetUpdate(true);
  if (_cameraController) _cameraController->DisableCameraRotate();
  ADSManager::adsBlocked = true;
}

void Panel::Deactive() {
  // A second close (a double click, or the manager closing a panel already on
  // its way out) changes nothing: the running fade unloads it.
  if (_closing) return;
  _closing = true;
  PanelDisableHandler.Raise();
  Ref<Panel> self(this);
  auto unload = [self] {
    if (self && self->panelManager) self->panelManager->UnloadPanel(self.Get(), self->_hashKey, false);
  };
  if (_canvasGroup)
    _tween = DoFade(*_canvasGroup, 0, _duration).SetUpdate(true).OnComplete(unload);
  else
    unload();
  if (_cameraController) _cameraController->EnableCameraRotate();
  ADSManager::adsBlocked = false;
}

void Panel::OnDisable() { _tween.Kill(false); }

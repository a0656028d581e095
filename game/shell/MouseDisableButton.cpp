#include "game/shell/MouseDisableButton.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/PlatformControll.h"

using namespace engine;

LO_REGISTER_COMPONENT(MouseDisableButton);

namespace {
bool OnMobile() {
  ApplicationManager* app = ApplicationManager::Instance();
  return app ? app->IsMobile() : ApplicationManager::launchPlatform == Platform::Mobile;
}

void FreeCursor() {
  Input& in = Engine::Get().input();
  in.cursorLockState = CursorLockMode::Confined;
  in.cursorVisible = true;
}

void CaptureCursor() {
  Input& in = Engine::Get().input();
  in.cursorVisible = false;
  in.cursorLockState = CursorLockMode::Locked;
}
}  // namespace

MouseDisableButton::~MouseDisableButton() {
  if (Button* b = _button.Get()) b->onClick.Unsubscribe(_clickSubscription);
}

void MouseDisableButton::Start() {
  if (OnMobile()) {
    gameObject().SetActive(false);
    return;
  }
  _button = gameObject().GetComponent<Button>();
  _buttonImage = gameObject().GetComponent<Image>();
  if (!_button)
    Log::Error("MouseDisableButton", "'" + gameObject().name + "' has no Button to click");
  else
    _clickSubscription = _button->onClick.Subscribe([this] { OnButtonClick(); });
}

void MouseDisableButton::Update() {
  if (!Engine::Get().input().GetKeyDown(Key::Tab)) return;
  PlatformControll* pc = PlatformControll::Instance();
  IMovementInput* source = pc ? pc->movementInput() : nullptr;
  if (source && source->ButtonsIsDisabled()) return;
  OnButtonClick();
}

void MouseDisableButton::OnButtonClick() {
  if (_mouseEnabled) {
    _mouseEnabled = false;
    if (Image* img = _buttonImage.Get()) img->SetColor(CAPTURED_COLOR);
    CaptureCursor();
  } else {
    _mouseEnabled = true;
    if (Image* img = _buttonImage.Get()) img->SetColor(FREE_COLOR);
    FreeCursor();
  }
}

void MouseDisableButton::EnableMouse() {
  if (!_mouseEnabled) FreeCursor();
}

void MouseDisableButton::DisableMouse() {
  if (!_mouseEnabled) CaptureCursor();
}

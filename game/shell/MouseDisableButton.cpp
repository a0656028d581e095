#include "game/shell/MouseDisableButton.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/PlatformControll.h"
#include "game/ui/KeyRebinder.h"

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
  if (s_active == this) s_active = nullptr;
}

void MouseDisableButton::OnDestroy() {
  if (s_active == this) s_active = nullptr;
}

void MouseDisableButton::RequestFreeCursor() {
  ++s_freeCursorRequests;
  if (s_active) s_active->ApplyCursor();
}

void MouseDisableButton::ReleaseFreeCursor() {
  if (s_freeCursorRequests > 0) --s_freeCursorRequests;
  if (s_active) s_active->ApplyCursor();
}

void MouseDisableButton::ApplyCursor() {
  bool free;
  if (s_freeCursorRequests > 0) {
    free = !_capturedOverWindow;
  } else {
    _capturedOverWindow = false;
    free = _mouseEnabled;
  }
  // While a window is up the toggle shows what the cursor does; otherwise
  // what the player chose (the ad flow's freeing leaves it as it was).
  if (Image* img = _buttonImage.Get())
    img->SetColor((s_freeCursorRequests > 0 ? free : _mouseEnabled) ? FREE_COLOR : CAPTURED_COLOR);
  if (free || _freedForAd)
    FreeCursor();
  else
    CaptureCursor();
}

void MouseDisableButton::Start() {
  if (OnMobile()) {
    gameObject().SetActive(false);
    return;
  }
  s_active = this;
  _button = gameObject().GetComponent<Button>();
  _buttonImage = gameObject().GetComponent<Image>();
  if (!_button)
    Log::Error("MouseDisableButton", "'" + gameObject().name + "' has no Button to click");
  else
    _clickSubscription = _button->onClick.Subscribe([this] { OnButtonClick(); });
}

void MouseDisableButton::Update() {
  if (!Engine::Get().input().GetKeyDown(Key::Tab)) return;
  // A key being chosen on the settings' keys page is not a cursor toggle.
  if (KeyRebinder::CapturingKeys()) return;
  PlatformControll* pc = PlatformControll::Instance();
  IMovementInput* source = pc ? pc->movementInput() : nullptr;
  if (source && source->ButtonsIsDisabled()) return;
  OnButtonClick();
}

void MouseDisableButton::OnButtonClick() {
  // Over a window the player may still capture the cursor to look around
  // (and free it again); the choice made before the window comes back after it.
  if (s_freeCursorRequests > 0)
    _capturedOverWindow = !_capturedOverWindow;
  else
    _mouseEnabled = !_mouseEnabled;
  ApplyCursor();
}

void MouseDisableButton::EnableMouse() {
  if (_mouseEnabled) return;
  _freedForAd = true;
  ApplyCursor();
}

void MouseDisableButton::DisableMouse() {
  if (_mouseEnabled) return;
  _freedForAd = false;
  ApplyCursor();
}

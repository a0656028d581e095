/*
 * Opens, switches and closes the camera view, keeping the active camera object, its screen effect,
 * the two canvases and the player's look lock in step. EnableCamera opens it from outside; the
 * buttons wired in Start drive the rest and do nothing unless Ready passes. _currentCameraIndex
 * selects the same slot in both the camera and the effect lists. Night vision has no flag of its
 * own but is read from the shown effect's preset.
 */
#include "game/devices/SecureDisplayManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenEffect.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/MouseDisableButton.h"

LO_REGISTER_COMPONENT(SecureDisplayManager);

namespace {
constexpr const char *TAG = "SecureDisplayManager";
// Both constants are positions in _cameraViewEffectVariants, so the scene data must list the
// normal look first.
constexpr int NORMAL_LOOK = 0;
constexpr int NIGHT_VISION_LOOK = 1;
}  // namespace

void SecureDisplayManager::Fields(engine::FieldVisitor &v) {
  v("_cameraVariants", _cameraVariants);
  v("_cameraEffectsControllers", _cameraEffectsControllers);
  v("_defaultCanvas", _defaultCanvas);
  v("_cameraViewCanvas", _cameraViewCanvas);
  v("_exitButton", _exitButton);
  v("_nightVisionButton", _nightVisionButton);
  v("_switchCameraButtons", _switchCameraButtons);
  v("_cameraViewEffectVariants", _cameraViewEffectVariants);
  v("_cameraIndex", _cameraIndex);
  v("_currentCameraIndex", _currentCameraIndex);
  v("_cursorToggle", _cursorToggle);
}

void SecureDisplayManager::Start() {
  // Skips an unset button and keeps each subscription id with its button, so OnDestroy can undo
  // exactly what was wired.
  auto wire = [this](engine::Ref<engine::Button> &button, void (SecureDisplayManager::*handler)()) {
    if (!button) return;
    engine::SubscriptionId id = button->onClick.Subscribe([this, handler] { (this->*handler)(); });
    _wired.push_back({button, id});
  };
  wire(_exitButton, &SecureDisplayManager::ExitCamera);
  wire(_nightVisionButton, &SecureDisplayManager::SwitchNightVision);
  for (auto &b : _switchCameraButtons) wire(b, &SecureDisplayManager::SwitchCamera);
}

void SecureDisplayManager::OnDestroy() {
  for (auto &w : _wired)
    if (engine::Button *b = w.button.Get()) b->onClick.Unsubscribe(w.id);
  _wired.clear();
  // If the manager is destroyed while the view is open, the player would otherwise stay unable to
  // turn.
  if (_lookLocked) LockPlayerLook(false);
}

// Sizes are tested before elements are read, and the first problem found is the one logged. The
// index must be 0 or 1 because just two cameras are handled, even if the lists are longer.
bool SecureDisplayManager::Ready(const char *step) const {
  auto fail = [&](const std::string &what) {
    engine::Log::Error(TAG, std::string(step) + ": " + what);
    return false;
  };
  if (_cameraVariants.size() < 2 || !_cameraVariants[0] || !_cameraVariants[1])
    return fail("_cameraVariants needs two cameras");
  if (_cameraEffectsControllers.size() < 2 || !_cameraEffectsControllers[0] || !_cameraEffectsControllers[1])
    return fail("_cameraEffectsControllers needs a screen effect for each camera");
  if (_cameraViewEffectVariants.size() < 2)
    return fail("_cameraViewEffectVariants needs the normal and the night-vision look");
  if (_currentCameraIndex < 0 || _currentCameraIndex > 1)
    return fail("_currentCameraIndex " + std::to_string(_currentCameraIndex) + " is not 0 or 1");
  return true;
}

bool SecureDisplayManager::nightVisionOn() const {
  // Repeats the bounds checks of Ready without logging, so a query on incomplete data just answers
  // false.
  if (_cameraEffectsControllers.size() < 2 || _cameraViewEffectVariants.size() < 2) return false;
  if (_currentCameraIndex < 0 || _currentCameraIndex > 1) return false;
  engine::ScreenEffect *fx = _cameraEffectsControllers[_currentCameraIndex].Get();
  return fx && fx->preset() == _cameraViewEffectVariants[NIGHT_VISION_LOOK];
}

void SecureDisplayManager::EnableCamera() {
  // Opening again while open (a second use of the monitor) must not leave the
  // other camera drawing over the screen after leaving.
  if (_isOpen && _currentCameraIndex == 1 && _cameraVariants.size() > 1 && _cameraVariants[1])
    _cameraVariants[1]->gameObject().SetActive(false);
  // Reset before Ready, so an out-of-range index from scene data cannot block opening.
  _currentCameraIndex = 0;
  if (!Ready("EnableCamera")) return;
  // The look is set before the camera object goes active, so night vision left on at the last exit
  // does not reappear.
  _cameraEffectsControllers[0]->SetPreset(_cameraViewEffectVariants[NORMAL_LOOK]);
  _cameraVariants[0]->gameObject().SetActive(true);
  if (_defaultCanvas) _defaultCanvas->SetActive(false);
  if (_cameraViewCanvas) _cameraViewCanvas->SetActive(true);
  if (_cameraIndex) _cameraIndex->SetText(std::to_string(_currentCameraIndex + 1));
  _isOpen = true;
  LockPlayerLook(true);
}

void SecureDisplayManager::ExitCamera() {
  if (!Ready("leaving the camera view")) return;
  PlayClick();
  _cameraVariants[_currentCameraIndex]->gameObject().SetActive(false);
  if (_defaultCanvas) _defaultCanvas->SetActive(true);
  if (_cameraViewCanvas) _cameraViewCanvas->SetActive(false);
  _isOpen = false;
  LockPlayerLook(false);
  NightVisionSwitchHandler.Raise(false);
}

void SecureDisplayManager::SwitchNightVision() {
  if (!Ready("night vision")) return;
  PlayClick();
  engine::ScreenEffect &fx = *_cameraEffectsControllers[_currentCameraIndex];
  // wasNormal doubles as the new state: the normal look gives way to night vision and raises true;
  // whatever else is held goes back to normal and raises false.
  bool wasNormal = fx.preset() == _cameraViewEffectVariants[NORMAL_LOOK];
  fx.SetPreset(_cameraViewEffectVariants[wasNormal ? NIGHT_VISION_LOOK : NORMAL_LOOK]);
  NightVisionSwitchHandler.Raise(wasNormal);
}

void SecureDisplayManager::SwitchCamera() {
  if (!Ready("switching cameras")) return;
  PlayClick();
  int old = _currentCameraIndex;
  _cameraVariants[old]->gameObject().SetActive(false);
  // From camera 0 this gives 1, and the label below reads 2; the next press returns to 0 and label
  // 1.
  _currentCameraIndex = old == 0 ? 1 : 0;
  // Night vision stays as it was across the switch.
  _cameraEffectsControllers[_currentCameraIndex]->SetPreset(_cameraEffectsControllers[old]->preset());
  _cameraVariants[_currentCameraIndex]->gameObject().SetActive(true);
  if (_cameraIndex) _cameraIndex->SetText(std::to_string(_currentCameraIndex + 1));
}

void SecureDisplayManager::PlayClick() const {
  if (AudioManager *audio = AudioManager::Instance()) audio->PlayEffect("Click");
}

void SecureDisplayManager::LockPlayerLook(bool locked) {
  // Remembered even when no player is found, so OnDestroy knows a lock is outstanding. The player
  // is looked up on each call and the cursor toggle is handled separately, so either may be
  // missing.
  _lookLocked = locked;
  if (FirstPersonCharacter *player = LinkToPlayerInScene::Player())
    if (auto *look = player->gameObject().GetComponentInChildren<FirstPersonCharacterLookInput>(true)) {
      if (locked)
        look->DisableCameraRotate();
      else
        look->EnableCameraRotate();
    }
  if (MouseDisableButton *cursor = _cursorToggle.Get()) {
    if (locked)
      cursor->EnableMouse();
    else
      cursor->DisableMouse();
  }
}

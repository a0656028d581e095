#pragma once
// The security-camera view: one of two outside cameras shown full screen
// through the old-monitor look, with buttons to leave, switch cameras and
// toggle night vision. Night vision is on for a camera exactly when its screen
// effect holds the second look of _cameraViewEffectVariants.
//
// Every opening starts on camera 1 with the normal look; leaving always tells
// the listeners that night vision is off.
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/ScreenEffectPreset.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Button;
class Camera;
class ScreenEffect;
class SceneObject;
class Text;
}  // namespace engine
class MouseDisableButton;

class SecureDisplayManager : public engine::Component {
  LO_COMPONENT(SecureDisplayManager)
 public:
  // True: night vision is now on. Raised by the toggle, and with false on
  // leaving.
  engine::Event<bool> NightVisionSwitchHandler;

  void Fields(engine::FieldVisitor &v) override;
  // Wires the three kinds of buttons.
  void Start() override;
  void OnDestroy() override;

  // Opens the view on camera 1 without night vision (the monitor calls it after
  // its use).
  void EnableCamera();

  bool isOpen() const { return _isOpen; }
  int currentCameraIndex() const { return _currentCameraIndex; }
  // The shown camera's effect holds the night-vision look.
  bool nightVisionOn() const;

 private:
  void ExitCamera();
  void SwitchNightVision();
  void SwitchCamera();
  // Both cameras with their effects and both looks are there; logs what is
  // missing.
  bool Ready(const char *step) const;
  void PlayClick() const;
  // While the view is open the mouse must not turn the player and the desktop
  // cursor must be free for the buttons.
  void LockPlayerLook(bool locked);

  std::vector<engine::Ref<engine::Camera>> _cameraVariants;
  std::vector<engine::Ref<engine::ScreenEffect>> _cameraEffectsControllers;
  engine::Ref<engine::SceneObject> _defaultCanvas;
  engine::Ref<engine::SceneObject> _cameraViewCanvas;
  engine::Ref<engine::Button> _exitButton;
  engine::Ref<engine::Button> _nightVisionButton;
  std::vector<engine::Ref<engine::Button>> _switchCameraButtons;
  std::vector<engine::ScreenEffectPreset> _cameraViewEffectVariants;
  engine::Ref<engine::Text> _cameraIndex;
  int _currentCameraIndex = 0;
  // Optional: the desktop cursor toggle, whose captured cursor is freed while
  // the view is open.
  engine::Ref<MouseDisableButton> _cursorToggle;

  bool _isOpen = false;
  bool _lookLocked = false;
  struct Wired {
    engine::Ref<engine::Button> button;
    engine::SubscriptionId id;
  };
  std::vector<Wired> _wired;
};

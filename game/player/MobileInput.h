#pragma once
// The touch source: the on-screen stick walks, swipes on the right of the
// screen (or high up, while the stick is free) look, on-screen buttons jump,
// sprint and use. Fast run comes by itself after a second of moving over
// layer-9 ground or in the air (the player body's run timer). A game
// controller works beside them (GamepadInput).
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"
#include "engine/ui/OnScreenJoystick.h"
#include "game/player/ButtonActionsHandler.h"
#include "game/player/IMovementInput.h"
#include "game/player/InputSourceHelpers.h"

class MobileInput : public IMovementInput {
 public:
  // Look region, absolute screen pixels from the bottom-left corner (not scaled to the screen).
  static constexpr float LOOK_REGION_MIN_X = 820;
  static constexpr float LOOK_REGION_MIN_Y = 600;
  // A touch that moved this far in one frame is a jump of the finger, not a swipe.
  static constexpr float MAX_SWIPE_PER_FRAME = 200;
  static constexpr float SWIPE_DIVISOR = 5;
  static constexpr float FAST_RUN_AFTER = 1.0f;  // seconds of the run timer

  // abilityButtons[0] is the first (use) button, [1] the second. The click
  // pulses run as timed sequences on `sequenceOwner`.
  MobileInput(engine::Ref<engine::OnScreenJoystick> joystick, engine::Ref<ButtonActionsHandler> jumpButton,
              const std::vector<engine::Ref<ButtonActionsHandler>>& abilityButtons,
              engine::Ref<ButtonActionsHandler> sprintButton, engine::Component* sequenceOwner);

  engine::Event<int> ItemButtonClickHandler;

  engine::Vec2 ReadMovementInput() override;
  engine::Vec2 ReadCameraRotateInput() override;
  engine::Vec2 ReadMiniGameCameraRotateInput() override;
  bool ReadLayerOnClick(engine::RaycastHit& hit, float maxHitDistance, int layerMask) override;
  bool ReadTagOnClick(engine::RaycastHit& hit, float maxHitDistance, const std::string& tag) override;
  bool ReadJumpButton() override;
  bool ReadFastRunButton() override;
  bool MovementButtonsPressed() override;
  bool ReadFirstAttackButton() override;
  bool ReadFirstAttackButtonHold() override;
  bool ReadSecondAttackButton() override;
  bool ReadSecondAttackButtonHold() override;
  bool ButtonsIsDisabled() const override { return _buttonsIsDisabled; }
  void SetButtonsIsDisabled(bool value) override { _buttonsIsDisabled = value; }
  void SetSprintAbilityEnabled(bool enabled) override { _sprintAbilityEnabled = enabled; }
  bool ReadSprintRun() override { return _sprintAbilityEnabled; }

  void SetActiveItemButton(int id) { ItemButtonClickHandler.Raise(id); }
  void ReadActiveWeaponButton() {}

  // One decimal place, halves to the even digit (0.25 -> 0.2, 0.75 -> 0.8).
  static float RoundToTenth(float v);

 private:
  bool JoystickTouched() const;
  // Swipes in the look region (the touch rules, without the pad).
  engine::Vec2 TouchLook();

  engine::Ref<engine::OnScreenJoystick> _joystick;
  engine::Component* _owner;
  bool _isJumpButtonClicked = false;
  int _lastFrameTouchCount = 0;
  bool _firstAbilityButtonClicked = false;
  bool _secondAbilityButtonClicked = false;
  bool _firstAbilityButtonHolded = false;
  bool _secondAbilityButtonHolded = false;  // never set
  bool _sprintAbilityEnabled = false;
  bool _buttonsIsDisabled = false;
  std::shared_ptr<char> _life = std::make_shared<char>(0);
  ButtonSubscriptions _subscriptions;
};

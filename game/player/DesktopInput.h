#pragma once
// The keyboard-and-mouse source: WASD or the arrows walk, the mouse looks,
// Space jumps, Left Shift runs fast, Q and E are the two ability buttons (the
// on-screen ability buttons work as well), and a game controller beside them
// (GamepadInput). The player may choose other keys (KeyBindings); the arrows
// always walk.
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/player/ButtonActionsHandler.h"
#include "game/player/IMovementInput.h"
#include "game/player/InputSourceHelpers.h"

class DesktopInput : public IMovementInput {
 public:
  // abilityButtons[0] is the first (use) button, [1] the second. The click
  // pulses run as timed sequences on `sequenceOwner`.
  DesktopInput(const std::vector<engine::Ref<ButtonActionsHandler>>& abilityButtons, engine::Component* sequenceOwner);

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

 private:
  // The click ray through the mouse position, if the left button went down this frame.
  bool ClickRay(engine::RaycastHit& hit, float maxHitDistance, int layerMask);

  engine::Component* _owner;
  bool _firstAbilityButtonClicked = false;
  bool _secondAbilityButtonClicked = false;
  bool _firstAbilityButtonHolded = false;   // never set on desktop
  bool _secondAbilityButtonHolded = false;  // never set
  bool _sprintAbilityEnabled = false;
  bool _buttonsIsDisabled = false;
  std::shared_ptr<char> _life = std::make_shared<char>(0);
  ButtonSubscriptions _subscriptions;
};

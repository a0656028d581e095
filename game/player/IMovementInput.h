#pragma once
// The only way gameplay reads the player's intentions. Two sources implement
// it (keyboard and mouse, or the on-screen controls); PlatformControll creates
// the one for the platform in force and publishes it as its movementInput.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {
struct RaycastHit;
}

class IMovementInput {
 public:
  virtual ~IMovementInput() = default;

  // Raised by neither source; the idle state listens to it.
  engine::Event<> DefaultAttackHandler;

  // x to the right, y forward.
  virtual engine::Vec2 ReadMovementInput() = 0;
  // Look yaw and pitch input for this frame.
  virtual engine::Vec2 ReadCameraRotateInput() = 0;
  virtual engine::Vec2 ReadMiniGameCameraRotateInput() = 0;
  virtual bool ReadLayerOnClick(engine::RaycastHit& hit, float maxHitDistance, int layerMask) = 0;
  virtual bool ReadTagOnClick(engine::RaycastHit& hit, float maxHitDistance, const std::string& tag) = 0;
  virtual bool ReadJumpButton() = 0;
  virtual bool ReadFastRunButton() = 0;
  // The player is actively steering.
  virtual bool MovementButtonsPressed() = 0;
  // The first ability button was pressed this frame / is held.
  virtual bool ReadFirstAttackButton() = 0;
  virtual bool ReadFirstAttackButtonHold() = 0;
  virtual bool ReadSecondAttackButton() = 0;
  virtual bool ReadSecondAttackButtonHold() = 0;
  virtual bool ButtonsIsDisabled() const = 0;
  virtual void SetButtonsIsDisabled(bool value) = 0;
  virtual void SetSprintAbilityEnabled(bool enabled) = 0;
  virtual bool ReadSprintRun() = 0;
};

/*
 * Answers each read of the movement input from plain fields that a test sets between frames. Reads
 * without a field, such as attacks and clicks, report nothing pressed or hit.
 */
#pragma once
// An input source as a test sets it: a player who touches nothing unless the
// test says so.
#include <string>

#include "engine/physics/RaycastHit.h"
#include "game/player/IMovementInput.h"

struct ScriptedInput : IMovementInput {
  engine::Vec2 move, look;
  bool buttons = false, jump = false, fastRun = false, sprint = false;

  engine::Vec2 ReadMovementInput() override { return move; }
  engine::Vec2 ReadCameraRotateInput() override { return look; }
  engine::Vec2 ReadMiniGameCameraRotateInput() override { return {}; }
  bool ReadLayerOnClick(engine::RaycastHit&, float, int) override { return false; }
  bool ReadTagOnClick(engine::RaycastHit&, float, const std::string&) override { return false; }
  bool ReadJumpButton() override { return jump; }
  bool ReadFastRunButton() override { return fastRun; }
  // Independent of `move`: a test that sets a direction must set `buttons` too if the code under
  // test asks for both.
  bool MovementButtonsPressed() override { return buttons; }
  bool ReadFirstAttackButton() override { return false; }
  bool ReadFirstAttackButtonHold() override { return false; }
  bool ReadSecondAttackButton() override { return false; }
  bool ReadSecondAttackButtonHold() override { return false; }
  bool ButtonsIsDisabled() const override { return false; }
  void SetButtonsIsDisabled(bool) override {}
  // Writes the same field that `ReadSprintRun` returns, so a call from the code under test
  // replaces what the test had set.
  void SetSprintAbilityEnabled(bool enabled) override { sprint = enabled; }
  bool ReadSprintRun() override { return sprint; }
};

#pragma once
// Owner of the player's controls. Init (called once by the bootstrap, before
// the player is spawned) creates the input source for the platform in force
// and publishes it as movementInput; the component also owns the on-screen
// controls that the source and the look-and-use logic drive: the stick, the
// jump and sprint buttons, the two ability buttons with their icons and the
// interaction progress ring.
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/player/ButtonActionsHandler.h"
#include "game/player/IMovementInput.h"

class PlatformControll : public engine::Component, public engine::SingleInstance<PlatformControll> {
  LO_COMPONENT(PlatformControll)
 public:
  // The attention pulse: uniform scale steps (value, seconds), 0.62 s in all.
  struct PulseStep {
    float scale;
    float duration;
  };
  static constexpr PulseStep PULSE_STEPS[] = {{0, 0.12f}, {1.2f, 0.12f}, {0.8f, 0.12f}, {1.1f, 0.13f}, {1.0f, 0.13f}};

  ~PlatformControll() override;
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // Creates the input source: the keyboard-and-mouse one unless the platform is
  // mobile. Without a bootstrap in the scene the launch platform decides.
  void Init();

  // Shows ability button `index` with `viewSprite` as its icon.
  void EnableAbilityButton(int index, const engine::Sprite& viewSprite);
  void DisableAbilityButton(int index);
  // Plays the attention pulse on every ability button, shown or not. A new
  // pulse does not stop one still running.
  void OnNewItemInView();

  // The radial fill (0 to 1) that shows the progress of a hold-to-use.
  engine::Image* interactTimeView() const { return _intercactTimeView.Get(); }
  // The input source in force; null before Init.
  IMovementInput* movementInput() const { return _movementInput.get(); }

  // Set in scene data; exposed for fixtures and tests.
  void SetControls(engine::Ref<engine::OnScreenJoystick> joystick, engine::Ref<ButtonActionsHandler> jumpButton,
                   engine::Ref<ButtonActionsHandler> sprintButton,
                   std::vector<engine::Ref<ButtonActionsHandler>> abilityButtons,
                   std::vector<engine::Ref<engine::Image>> abilityImages, engine::Ref<engine::Image> interactTimeView);
  const std::vector<engine::Ref<engine::RectTransform>>& abilitiesRT() const { return _abilitiesRT; }

 private:
  bool ValidIndex(int index, const char* operation) const;

  engine::Ref<engine::OnScreenJoystick> _joystick;
  engine::Ref<ButtonActionsHandler> _jumpButton;
  engine::Ref<ButtonActionsHandler> _sprintButton;
  std::vector<engine::Ref<ButtonActionsHandler>> _abilityButtons;
  std::vector<engine::Ref<engine::Image>> _abilityImages;
  engine::Ref<engine::Image> _intercactTimeView;
  std::vector<engine::Ref<engine::RectTransform>> _abilitiesRT;
  std::unique_ptr<IMovementInput> _movementInput;
};

#pragma once
// The no-internet notice: the player stands still from the moment it opens
// (for the rest of the scene, even if another panel replaces it), and its one
// button quits the game.
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "game/ui/Panel.h"

class NotInternetPanel : public Panel {
  LO_COMPONENT(NotInternetPanel)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Button> _exitButton;
  engine::SubscriptionId _exitSub = 0;
};

#pragma once
// The key letter on an on-screen use button (desktop controls): shows the key
// the player has chosen for that action and follows every change.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/player/KeyBindings.h"

class KeyBadge : public engine::Component {
  LO_COMPONENT(KeyBadge)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Refresh();
  std::string _action;
  BindAction _bindAction = BindAction::Use;
  engine::SubscriptionId _changedSub = 0;
};

#pragma once
// A yes/no question: the localised question text, an agree button that runs
// the caller's action and closes, a refuse button that only closes, and an
// optional marker saying that agreeing shows an advertisement.
#include <functional>
#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "game/ui/Panel.h"

class ActionDialogPanel : public Panel {
  LO_COMPONENT(ActionDialogPanel)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnDestroy() override;

  ActionDialogPanel* Init(const std::string& keyLokalization, std::function<void()> agreeAction);
  using Panel::Init;
  ActionDialogPanel* AddAdMarker();

 private:
  void Unsubscribe();

  engine::Ref<engine::LocalizedText> _localizeKey;
  engine::Ref<engine::Button> _agree;
  engine::Ref<engine::Button> _refuse;
  engine::Ref<engine::Image> _imageAd;
  std::function<void()> _agreeAction;
  engine::SubscriptionId _agreeSub = 0, _refuseSub = 0;
};

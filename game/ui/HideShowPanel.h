#pragma once
// A HideShow for panels: while shown it holds back interstitial ads, and it
// tells its listeners when it starts hiding.
#include "engine/core/Event.h"
#include "game/ui/HideShow.h"

class HideShowPanel : public HideShow {
  LO_COMPONENT(HideShowPanel)
 public:
  void Show() override;
  void Hide() override;

  engine::Event<> PanelDisableHandler;
};

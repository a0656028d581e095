/*
 * Wraps the HideShow fades with the global ad block, which is lifted when hiding starts, not when
 * it ends.
 */
#include "game/ui/HideShowPanel.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/ads/ADSManager.h"

LO_REGISTER_COMPONENT(HideShowPanel);

void HideShowPanel::Show() {
  HideShow::Show();
  ADSManager::adsBlocked = true;
}

void HideShowPanel::Hide() {
  PanelDisableHandler.Raise();
  HideShow::Hide();
  ADSManager::adsBlocked = false;
}

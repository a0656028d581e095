#include "game/devices/BgMusicRecorderSwitch.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/ads/ADSManager.h"

LO_REGISTER_COMPONENT(BgMusicRecorderSwitch);

void BgMusicRecorderSwitch::OnInteract() {
  if (!isPlayerLooking) return;
  InterectableItem::OnInteract();
  if (ADSManager* ads = ADSManager::Instance())
    ads->ShowRewardADS(REWARD_KEY);
  else
    engine::Log::Error("BgMusicRecorderSwitch", "no ad flow (ADSManager) to offer the music switch");
}

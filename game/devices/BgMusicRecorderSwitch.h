#pragma once
// The cassette recorder on the kiosk's shelf: using it offers a rewarded ad,
// and the reward puts on another background track.
#include "game/kiosk/InterectableItem.h"

class BgMusicRecorderSwitch : public InterectableItem {
  LO_COMPONENT(BgMusicRecorderSwitch)
 public:
  static constexpr const char* REWARD_KEY = "SwitchBGMusic";
  void OnInteract() override;
};

#pragma once
// The ad flow. For now only the flag that panels set while they are open, so
// that no interstitial starts over them; the rest of the flow comes later.
class ADSManager {
 public:
  static bool adsBlocked;
};

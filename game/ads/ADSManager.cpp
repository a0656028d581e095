#include "game/ads/ADSManager.h"

bool ADSManager::adsBlocked = false;

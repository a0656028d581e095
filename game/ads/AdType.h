#pragma once
// The three ad formats the game uses. The value names go into the warnings
// "{0} ad is not ready" and "{0} ad timeout".
#include "engine/data/Fields.h"
#include "engine/platform/common/AdNetwork.h"

enum class AdType { Rewarded = 0, Inter = 1, Banner = 2 };
LO_ENUM_NAMES(AdType, "Rewarded", "Inter", "Banner");

inline const char* AdTypeName(AdType t) {
  switch (t) {
    case AdType::Rewarded: return "Rewarded";
    case AdType::Inter: return "Inter";
    case AdType::Banner: return "Banner";
  }
  return "Unknown";
}

inline engine::AdFormat ToAdFormat(AdType t) {
  switch (t) {
    case AdType::Rewarded: return engine::AdFormat::Rewarded;
    case AdType::Banner: return engine::AdFormat::Banner;
    case AdType::Inter: break;
  }
  return engine::AdFormat::Interstitial;
}

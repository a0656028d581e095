#pragma once
#include "engine/data/Fields.h"

// The three advertisement formats.
enum class AdType { Rewarded = 0, Inter = 1, Banner = 2 };
LO_ENUM_NAMES(AdType, "Rewarded", "Inter", "Banner");

/*
 * Tells desktop from mobile and gives each value its text name.
 */
#pragma once
#include "engine/data/Fields.h"

enum class Platform { Desktop = 0, Mobile = 1 };
LO_ENUM_NAMES(Platform, "Desktop", "Mobile");

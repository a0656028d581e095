#pragma once
// The kinds of resource the account keeps. Money is the only one.
#include "engine/data/Fields.h"

namespace MyScripts {
enum class EResourceType { Money = 0 };
} // namespace MyScripts

LO_ENUM_NAMES(MyScripts::EResourceType, "Money");

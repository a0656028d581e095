#pragma once
#include "engine/data/Fields.h"

// The playback back end a source asks for.
enum class AudioProviderType { Host = 0, JS = 1 };

LO_ENUM_NAMES(AudioProviderType, "Host", "JS");

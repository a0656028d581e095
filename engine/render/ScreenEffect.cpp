/*
 * Registers the component and ties its one data key to `_preset`.
 */
#include "engine/render/ScreenEffect.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(ScreenEffect);

void ScreenEffect::Fields(FieldVisitor& v) { v("preset", _preset); }

}  // namespace engine

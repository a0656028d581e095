/*
 * Applies the spin in LateUpdate, scaled by the frame's game time so that its rate does not depend
 * on the frame rate.
 */
#include "game/ui/Rotate.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

LO_REGISTER_COMPONENT(Rotate);

using namespace engine;

void Rotate::Fields(FieldVisitor& v) {
  v("rotationAxis", rotationAxis);
  v("speed", speed);
}

// With the default axis and a speed of 90, a frame of 0.02 s turns the object 1.8 degrees about
// its Y axis.
void Rotate::LateUpdate() { transform().Rotate(rotationAxis * speed * Time::deltaTime(), Space::Self); }

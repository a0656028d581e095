/*
 * Asks, as it wakes, that its scene object survive scene loads.
 */
#include "game/shell/DontDestroyObject.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

LO_REGISTER_COMPONENT(DontDestroyObject);

void DontDestroyObject::Awake() { gameObject().DontDestroyOnLoad(); }

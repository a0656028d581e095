/*
 * Carries a scene's physics settings from its data into the running world. Fields visits the
 * values and, when reading, reports bad ones; Awake then has Apply copy them into PhysicsWorld and
 * the layer name table. Later edits need another Apply.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/data/Fields.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

LO_REGISTER_COMPONENT(PhysicsSettings);

void PhysicsSettings::Fields(FieldVisitor& v) {
  v("gravity", gravity);
  v("fixedTimeStep", fixedTimeStep);
  v("maxStepsPerFrame", maxStepsPerFrame);
  v("queriesHitTriggers", queriesHitTriggers);
  v("layerNames", layerNames);
  v("ignoreCollisions", ignoreCollisions);
  if (!v.reading()) return;
  auto& c = v.context();
  auto layerOk = [](int l) { return l >= 0 && l < LayerMask::LAYER_COUNT; };
  // Written as a negated range so that NaN fails too.
  if (!(fixedTimeStep > 0 && fixedTimeStep <= 0.1f)) c.Fail("fixedTimeStep must be above 0 and at most 0.1 s");
  if (maxStepsPerFrame < 1) c.Fail("maxStepsPerFrame must be at least 1");
  for (auto& [name, layer] : layerNames)
    if (!layerOk(layer) || name.empty())
      c.Fail("layerNames: \"" + name + "\" -> " + std::to_string(layer) + " is not a layer 0..31 with a name");
  for (auto& p : ignoreCollisions)
    if (!layerOk(p[0]) || !layerOk(p[1]))
      c.Fail("ignoreCollisions: [" + std::to_string(p[0]) + ", " + std::to_string(p[1]) +
             "] is not a pair of layers 0..31");
}

void PhysicsSettings::Awake() { Apply(); }

void PhysicsSettings::Apply() const {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.SetGravity(gravity);
  w.fixedTimeStep = fixedTimeStep;
  w.maxStepsPerFrame = maxStepsPerFrame;
  w.queriesHitTriggers = queriesHitTriggers;
  // The map is sorted by name: if "A" and "B" both give 3, layer 3 ends up as "B".
  for (auto& [name, layer] : layerNames) LayerMask::SetLayerName(layer, name);
  // Pairs ignored earlier stay ignored; objects already registered on these layers are rebuilt.
  for (auto& p : ignoreCollisions) w.IgnoreLayerCollision(p[0], p[1]);
}

}  // namespace engine

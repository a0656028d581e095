#pragma once
// The physics settings of a scene, from its data: gravity, the fixed step, the
// layer names, the pairs of layers that never collide and whether queries hit
// triggers by default. Applied to the world when the component wakes.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsSettings : public Component {
  LO_COMPONENT(PhysicsSettings)
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  // Pushes the settings into the running world.
  void Apply() const;

  Vec3 gravity{0, -9.81f, 0};
  float fixedTimeStep = 1.0f / 60.0f;
  int maxStepsPerFrame = 8;
  bool queriesHitTriggers = true;
  std::map<std::string, int> layerNames;             // name -> layer
  std::vector<std::array<int, 2>> ignoreCollisions;  // layer pairs
};

}  // namespace engine

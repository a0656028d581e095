#pragma once
#include "engine/scene/Component.h"

// Keeps its scene object (a root) alive across scene loads.
class DontDestroyObject : public engine::Component {
  LO_COMPONENT(DontDestroyObject)
 public:
  void Awake() override;
};

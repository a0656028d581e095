#pragma once
// A constant spinner: after every frame's updates it turns its object about its
// own axes by rotationAxis x speed degrees per second.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class Rotate : public engine::Component {
  LO_COMPONENT(Rotate)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void LateUpdate() override;

  engine::Vec3 rotationAxis{0, 1, 0};
  float speed = 1;
};

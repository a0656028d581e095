#pragma once
// A fire in the kiosk. The knock at the back door starts it by showing its
// object and counts how long it burns; the fire reports being out by hiding
// its own object. Its size is the uniform local scale of the flames
// (_fireEffect, the object's first child): every showing starts at full size,
// it grows back by 1 per second, and the extinguisher's spray takes it down.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Transform;
}

class Fire : public engine::Component {
  LO_COMPONENT(Fire)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // Every showing (the object becoming active) starts at full size.
  void OnEnable() override;
  // Grows back toward full size; at 0 or less the fire is out.
  void Update() override;

  float maxScale() const { return _maxScale; }
  // The flames' X scale: from 0 (out) to _maxScale.
  float size() const;

 private:
  float _maxScale = 2;
  engine::Ref<engine::Transform> _fireEffect;
};

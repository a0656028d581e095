#pragma once
// The exit gate of the kiosk's plot. It is not usable: walking into it while
// it is shut shows a hint, and walking back out hides it again.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class HideShow;

class Gate : public engine::Component {
  LO_COMPONENT(Gate)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Shut means turned back exactly to its rest rotation.
  bool isShut() const;

 private:
  engine::Ref<HideShow> _timeToEndGame;
};

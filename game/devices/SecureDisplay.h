#pragma once
// The security monitor in the kiosk: using it opens the camera view.
#include "engine/scene/Ref.h"
#include "game/kiosk/InterectableItem.h"

class SecureDisplayManager;

class SecureDisplay : public InterectableItem {
  LO_COMPONENT(SecureDisplay)
 public:
  void Fields(engine::FieldVisitor &v) override;
  // The base use (only while looked at), then the camera view opens.
  void OnInteract() override;

  void SetManager(SecureDisplayManager *manager);

 private:
  engine::Ref<SecureDisplayManager> _manager;
};

#pragma once
// Shows the artwork that matches the platform in force: the mobile or the desktop one.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

class ObjectPlatform : public engine::Component {
  LO_COMPONENT(ObjectPlatform)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // Once, when first started.
  void Start() override;

 private:
  engine::Ref<engine::SceneObject> _mobileSprite;
  engine::Ref<engine::SceneObject> _desktopSprite;
};

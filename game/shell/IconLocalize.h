#pragma once
// Shows one of two pictures by the stored language: the Russian one for
// Russian, the English one for every other language. Chosen once, at start.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Image;
}

class IconLocalize : public engine::Component {
  LO_COMPONENT(IconLocalize)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;

 private:
  engine::Sprite _spriteRu;
  engine::Sprite _spriteEn;
  engine::Ref<engine::Image> _image;
};

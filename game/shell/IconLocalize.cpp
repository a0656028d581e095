/*
 * Picks the picture once in Start from the language service, and logs an error, leaving the image
 * untouched, if the image or the service is absent.
 */
#include "game/shell/IconLocalize.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/shell/LocalizationApplication.h"

using namespace engine;

LO_REGISTER_COMPONENT(IconLocalize);

void IconLocalize::Fields(FieldVisitor& v) {
  v("_spriteRu", _spriteRu);
  v("_spriteEn", _spriteEn);
  v("_image", _image);
}

void IconLocalize::Start() {
  if (!_image) {
    Log::Error("IconLocalize", "_image is not set on \"" + gameObject().name + "\"");
    return;
  }
  LocalizationApplication* service = LocalizationApplication::Instance();
  if (!service) {
    Log::Error("IconLocalize", "no language service is registered");
    return;
  }
  // With no language stored, GetLocalization answers English, so the English picture is used.
  _image->SetSprite(service->GetLocalization() == LocalizationApplication::RU ? _spriteRu : _spriteEn);
}

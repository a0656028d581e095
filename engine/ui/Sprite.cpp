/*
 * Turns a sprite's name into a texture id through the current UiSystem, with white standing in
 * when no system exists, and reads names from scene JSON.
 */
#include "engine/ui/Sprite.h"

#include "engine/ui/UiSystem.h"

namespace engine {

int Sprite::id() const {
  if (name.empty()) return SpriteLibrary::WHITE_TEXTURE;
  UiSystem* ui = UiSystem::Current();
  return ui ? ui->SpriteId(name) : SpriteLibrary::WHITE_TEXTURE;
}

void FieldCodec<Sprite>::Read(const Json& j, Sprite& v, FieldContext& c) {
  if (j.is_null()) {
    v = Sprite();
    return;
  }
  if (!j.is_string()) c.Fail(std::string("expected a sprite name (text) or null, got ") + JsonTypeName(j));
  v = Sprite(j.get<std::string>());
}

}  // namespace engine

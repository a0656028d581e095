/*
 * Ties the material's members to their scene data keys; renderers pass in their own visitor, so
 * these keys must not clash with the renderer's.
 */
#include "engine/render/Material.h"

#include "engine/data/Fields.h"

namespace engine {

void Material::Fields(FieldVisitor& v) {
  v("color", color);
  v("emission", emission);
  v("unlit", unlit);
  v("transparent", transparent);
  v("additive", additive);
  v("doubleSided", doubleSided);
  v("texture", texture);
  v("textureScale", mainTextureScale);
  v("textureOffset", mainTextureOffset);
  v("uvScroll", uvScroll);
  v("specular", specular);
  v("shininess", shininess);
}

}  // namespace engine

#pragma once
// How a surface looks. Each renderer holds its own material, so changing one
// object's colour or texture offset changes only that object.
#include <string>

#include "engine/core/Math.h"

namespace engine {

class FieldVisitor;

struct Material {
  Color color{1, 1, 1, 1};     // base colour; its alpha is the opacity of a transparent material
  Color emission{0, 0, 0, 1};  // light the surface gives off itself (lamps, screens, embers)
  bool unlit = false;          // colour as it is: no lights, still fogged
  bool transparent = false;    // alpha blended, drawn after opaque things from far to near
  bool additive = false;       // added on top (glows); implies no depth writes
  bool doubleSided = false;
  // An image: a sprite name (assets "sprites/<name>.png"), an asset path
  // ("textures/wall.png"), or a camera's render target as "rt:<name>".
  // "builtin:grain" is a tiling grey grain made in code. Empty means plain white.
  std::string texture;
  Vec2 mainTextureScale{1, 1};
  Vec2 mainTextureOffset{0, 0};
  Vec2 uvScroll{0, 0};     // texture units per second, added on top of the offset
  float specular = 0.25f;  // strength of the highlight (wet, greasy surfaces shine a little)
  float shininess = 24.0f;

  // Declares the material's fields inline in its renderer's scene data.
  void Fields(FieldVisitor& v);
  bool operator==(const Material&) const = default;
};

}  // namespace engine

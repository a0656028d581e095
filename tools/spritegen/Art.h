#pragma once
// The list of images the generator writes: where each goes, how many
// channels it keeps and how it is drawn.
#include <functional>
#include <string>
#include <vector>

#include "tools/spritegen/Canvas.h"
#include "tools/spritegen/Font.h"

namespace spritegen {

struct Fonts {
  const Font& regular;
  const Font& bold;
};

struct Art {
  std::string path;  // relative to the generated assets root, e.g. "sprites/circle.png"
  int channels;      // 4 for interface sprites, 3 for opaque surfaces
  std::function<Canvas(const Fonts&)> draw;
};

// Interface sprites: white shapes on transparency, tinted by the image colour.
std::vector<Art> SpriteArt();
// Surface textures for the street and the kiosk.
std::vector<Art> TextureArt();
// The desktop icon of the installed game (in colour).
std::vector<Art> IconArt();

}  // namespace spritegen

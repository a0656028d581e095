#pragma once
// Sprite ids and their images. Ids are handed out by name on first use; the
// image is decoded only when a renderer asks for it, so headless runs never
// decode a picture. A sprite whose file is missing is warned about once, by
// name, and draws as plain white.
//
// Two round shapes are built in, drawn in code so round controls need no
// picture file: "builtin/circle" (a filled disc) and "builtin/ring" (a ring an
// eighth of the diameter thick, for progress rings). Both are white with soft
// edges, to be coloured by the image.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/UiDrawList.h"

namespace engine {

class SpriteLibrary {
 public:
  static constexpr int WHITE_TEXTURE = 0;
  static constexpr int FIRST_SPRITE_ID = 2;
  static constexpr const char* BUILTIN_CIRCLE = "builtin/circle";
  static constexpr const char* BUILTIN_RING = "builtin/ring";
  static constexpr int BUILTIN_SIZE = 128;

  // 0 when the name is empty or the file does not exist.
  int Id(const std::string& name);
  // Null for ids that are not sprites. A file that cannot be decoded gives a
  // 1x1 white image and a warning naming the file.
  const UiImage* Image(int id);
  // Frees an image's pixels once a renderer holds its own copy; the size and
  // version stay. Image() then gives the image without pixels; ImageWithPixels()
  // decodes them again (for a renderer that lost its copy).
  void ReleasePixels(int id);
  const UiImage* ImageWithPixels(int id);
  // The name behind an id, or null.
  const std::string* Name(int id) const;

 private:
  struct Entry {
    std::string name;
    UiImage image;
    bool decoded = false;
    bool released = false;  // pixels freed after upload
  };
  std::map<std::string, int> _ids;
  std::vector<Entry> _entries;  // index = id - FIRST_SPRITE_ID
  std::set<std::string> _warned;
};

}  // namespace engine

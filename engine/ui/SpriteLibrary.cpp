#include "engine/ui/SpriteLibrary.h"

#include <stb_image.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/Sprite.h"

namespace engine {

int SpriteLibrary::Id(const std::string& name) {
  if (name.empty()) return WHITE_TEXTURE;
  auto it = _ids.find(name);
  if (it != _ids.end()) return it->second;
  std::string path = Sprite(name).path();
  if (!Assets::Exists(path)) {
    if (_warned.insert(name).second)
      Log::Warning("UI", "sprite '" + name + "' not found (" + path + "); it is drawn white");
    _ids[name] = WHITE_TEXTURE;
    return WHITE_TEXTURE;
  }
  int id = FIRST_SPRITE_ID + static_cast<int>(_entries.size());
  _entries.push_back({name, {}, false});
  _ids[name] = id;
  return id;
}

const std::string* SpriteLibrary::Name(int id) const {
  int i = id - FIRST_SPRITE_ID;
  if (i < 0 || i >= static_cast<int>(_entries.size())) return nullptr;
  return &_entries[i].name;
}

const UiImage* SpriteLibrary::Image(int id) {
  int i = id - FIRST_SPRITE_ID;
  if (i < 0 || i >= static_cast<int>(_entries.size())) return nullptr;
  Entry& e = _entries[i];
  if (!e.decoded) {
    e.decoded = true;
    std::string path = Sprite(e.name).path();
    std::string problem;
    try {
      auto bytes = Assets::ReadBytes(path);
      int w = 0, h = 0, n = 0;
      unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
      if (px) {
        e.image.width = w;
        e.image.height = h;
        e.image.channels = 4;
        e.image.pixels.assign(px, px + static_cast<size_t>(w) * h * 4);
        stbi_image_free(px);
      } else {
        problem = std::string("not a readable image (") + stbi_failure_reason() + ")";
      }
    } catch (const std::exception& ex) {
      problem = ex.what();
    }
    if (!problem.empty()) {
      Log::Warning("UI", path + ": " + problem + "; sprite '" + e.name + "' is drawn white");
      e.image.width = e.image.height = 1;
      e.image.channels = 4;
      e.image.pixels = {255, 255, 255, 255};
    }
    e.image.version = 1;
  }
  return &e.image;
}

}  // namespace engine

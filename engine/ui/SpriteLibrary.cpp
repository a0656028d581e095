/*
 * Hands out texture ids by sprite name and produces the pictures behind them later, on demand.
 * Id() checks that a file exists and appends an entry; entries are not removed or reordered, so an
 * id stays its index plus FIRST_SPRITE_ID. Image() fills an entry once, and ImageWithPixels()
 * sends a released one down that same path again.
 */
#include "engine/ui/SpriteLibrary.h"

#include <stb_image.h>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {
// White with coverage in alpha; one pixel of soft edge.
UiImage RoundShape(bool ring) {
  const int n = SpriteLibrary::BUILTIN_SIZE;
  UiImage img;
  img.width = img.height = n;
  img.channels = 4;
  img.pixels.assign(static_cast<size_t>(n) * n * 4, 255);
  // With a size of 128, outer is 63 and the ring's inner radius 47, a band 16 wide. The disc's
  // inner of -1 keeps the second factor below at 1.
  const float outer = n * 0.5f - 1, inner = ring ? outer - n / 8.0f : -1;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = x + 0.5f - n * 0.5f, dy = y + 0.5f - n * 0.5f;
      float d = std::sqrt(dx * dx + dy * dy);
      float a = Clamp01(outer - d + 0.5f) * Clamp01(d - inner + 0.5f);
      img.pixels[(static_cast<size_t>(y) * n + x) * 4 + 3] = static_cast<uint8_t>(a * 255 + 0.5f);
    }
  img.version = 1;
  return img;
}
}  // namespace

int SpriteLibrary::Id(const std::string& name) {
  if (name.empty()) return WHITE_TEXTURE;
  auto it = _ids.find(name);
  if (it != _ids.end()) return it->second;
  std::string path = Sprite(name).path();
  bool builtin = name == BUILTIN_CIRCLE || name == BUILTIN_RING;
  if (!builtin && !Assets::Exists(path)) {
    if (_warned.insert(name).second)
      Log::Warning("UI", "sprite '" + name + "' not found (" + path + "); it is drawn white");
    // The miss is remembered as well, so later calls skip the disk check and a file added
    // afterwards is not noticed.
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
  if (!e.decoded && (e.name == BUILTIN_CIRCLE || e.name == BUILTIN_RING)) {
    e.decoded = true;
    e.image = RoundShape(e.name == BUILTIN_RING);
  }
  if (!e.decoded) {
    // Set before reading, so a file that fails is not tried again on each call.
    e.decoded = true;
    std::string path = Sprite(e.name).path();
    std::string problem;
    try {
      auto bytes = Assets::ReadBytes(path);
      int w = 0, h = 0, n = 0;
      // The final 4 makes stb_image return RGBA whatever the file holds, hence w * h * 4 bytes
      // below.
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
  // Points into _entries: a later Id() that adds a sprite may move the entry, so don't keep the
  // pointer across one.
  return &e.image;
}

void SpriteLibrary::ReleasePixels(int id) {
  int i = id - FIRST_SPRITE_ID;
  if (i < 0 || i >= static_cast<int>(_entries.size()) || !_entries[i].decoded) return;
  std::vector<uint8_t>().swap(_entries[i].image.pixels);  // `= {}` would keep the capacity
  _entries[i].released = true;
}

const UiImage* SpriteLibrary::ImageWithPixels(int id) {
  int i = id - FIRST_SPRITE_ID;
  if (i < 0 || i >= static_cast<int>(_entries.size())) return nullptr;
  if (_entries[i].released) {
    // Makes Image() read the file or draw the shape again; entries that still have their pixels
    // are left alone.
    _entries[i].decoded = false;
    _entries[i].released = false;
  }
  return Image(id);
}

}  // namespace engine

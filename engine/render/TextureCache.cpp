#include "engine/render/TextureCache.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/ProceduralImages.h"

namespace engine {

namespace {
constexpr int kSolidSize = 4;

// Sampling of the bound texture, and its mip levels made when it has them.
void FinishTexture(bool repeat, bool mipmaps) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}
}  // namespace

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
  auto del = [](GLuint& t) {
    if (t) glDeleteTextures(1, &t);
    t = 0;
  };
  del(_white);
  del(_black);
  del(_modelWhite);
  del(_disc);
  for (auto& [k, t] : _patterns) del(t);
  for (auto& [k, t] : _images) del(t);
  for (auto& [k, t] : _ui) del(t.tex);
  _patterns.clear();
  _images.clear();
  _ui.clear();
}

GLuint TextureCache::Upload(int w, int h, int channels, const unsigned char* px, bool repeat, bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (channels == 1)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, px);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  FinishTexture(repeat, mipmaps);
  return t;
}

// An image file without transparency goes up in 16 bits a texel (5, 6 and 5
// bits of red, green and blue): half the memory, and the grain of the
// scenes' surfaces and the lighting's dither hide the coarser steps. Images
// with transparency keep 8 bits a channel.
GLuint TextureCache::UploadOpaque565(int w, int h, const unsigned char* px) {
  size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; ++i)
    if (px[i * 4 + 3] != 255) return Upload(w, h, 4, px, true, true);
  std::vector<uint16_t> c(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = px + i * 4;
    c[i] = static_cast<uint16_t>((p[0] * 31 + 127) / 255 << 11 | (p[1] * 63 + 127) / 255 << 5 | (p[2] * 31 + 127) / 255);
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, c.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  FinishTexture(true, true);
  return t;
}

namespace {
// A few texels of one opaque colour, RGBA.
std::vector<unsigned char> Solid(unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> px(kSolidSize * kSolidSize * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  return px;
}
}  // namespace

// The plain colours are made exactly like the opaque image files (16-bit,
// repeat, more than one mip level), so that the driver's compiled shader for
// a material with an image also serves one without: a software driver
// compiles a shader again for each texture format and level layout it meets,
// and each copy of the lit shader costs megabytes.
GLuint TextureCache::White() {
  if (!_white) _white = UploadOpaque565(kSolidSize, kSolidSize, Solid(255, 255, 255).data());
  return _white;
}

GLuint TextureCache::Black() {
  if (!_black) _black = UploadOpaque565(kSolidSize, kSolidSize, Solid(0, 0, 0).data());
  return _black;
}

// White for the models' materials without an image, made like their images
// (sRGB, clamped, mipmapped) for the same reason.
GLuint TextureCache::ModelWhite() {
  if (!_modelWhite) _modelWhite = UploadModelImage(kSolidSize, kSolidSize, Solid(255, 255, 255).data(), true);
  return _modelWhite;
}

GLuint TextureCache::UploadModelImage(int w, int h, const unsigned char* px, bool srgb) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  FinishTexture(false, true);
  return t;
}

GLuint TextureCache::Pattern(LinePattern p) {
  auto it = _patterns.find(p);
  if (it != _patterns.end()) return it->second;
  auto px = ProceduralImages::LinePatternImage(p, 64, 32);
  GLuint t = Upload(64, 32, 4, px.data(), true, true);
  _patterns[p] = t;
  return t;
}

GLuint TextureCache::ParticleDisc() {
  if (!_disc) {
    auto px = ProceduralImages::SoftDisc(64);
    _disc = Upload(64, 64, 4, px.data(), false, true);
  }
  return _disc;
}

GLuint TextureCache::Image(const std::string& name) {
  if (name.empty()) return White();
  auto it = _images.find(name);
  if (it != _images.end()) return it->second ? it->second : White();
  if (name == "builtin:grain") {
    auto px = ProceduralImages::Grain(128, 7);
    return _images[name] = Upload(128, 128, 4, px.data(), true, true);
  }
  std::vector<std::string> candidates;
  if (name.find('/') != std::string::npos || name.find('.') != std::string::npos)
    candidates.push_back(name);
  else
    candidates = {"sprites/" + name + ".png", "textures/" + name + ".png"};
  GLuint tex = 0;
  std::string tried;
  for (const std::string& c : candidates) {
    tried += (tried.empty() ? "" : ", ") + c;
    if (!Assets::Exists(c)) continue;
    std::vector<unsigned char> bytes = Assets::ReadBytes(c);
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);  // GL's rows run bottom to top
    unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!px) {
      Log::Warning("Render", "cannot decode the image " + c + ": " + stbi_failure_reason() + "; drawing white");
      break;
    }
    tex = UploadOpaque565(w, h, px);
    stbi_image_free(px);
    break;
  }
  if (!tex && tried.size() && candidates.size())
    if (std::none_of(candidates.begin(), candidates.end(), [](const std::string& c) { return Assets::Exists(c); }))
      Log::Warning("Render", "no image \"" + name + "\" (looked for " + tried + "); drawing white");
  _images[name] = tex;
  return tex ? tex : White();
}

GLuint TextureCache::Rgba(const std::string& key, int w, int h, const unsigned char* px) {
  auto it = _images.find(key);
  if (it != _images.end()) return it->second ? it->second : White();
  GLuint tex = w > 0 && h > 0 && px ? Upload(w, h, 4, px, true, true) : 0;
  _images[key] = tex;
  return tex ? tex : White();
}

GLuint TextureCache::UiIfCurrent(int id, const UiImage& img) const {
  auto it = _ui.find(id);
  if (it == _ui.end()) return 0;
  const UiTex& t = it->second;
  return t.tex && t.version == img.version && t.w == img.width && t.h == img.height ? t.tex : 0;
}

GLuint TextureCache::Ui(int id, const UiImage& img) {
  if (img.width <= 0 || img.height <= 0 ||
      img.pixels.size() < static_cast<size_t>(img.width * img.height * img.channels))
    return White();
  UiTex& t = _ui[id];
  if (t.tex && t.version == img.version && t.w == img.width && t.h == img.height) return t.tex;
  if (t.tex) glDeleteTextures(1, &t.tex);
  t.tex = Upload(img.width, img.height, img.channels == 1 ? 1 : 4, img.pixels.data(), false, false);
  t.version = img.version;
  t.w = img.width;
  t.h = img.height;
  return t.tex;
}

}  // namespace engine

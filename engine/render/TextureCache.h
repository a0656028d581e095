#pragma once
// GPU textures by name: images from the assets (loaded once, with a warning
// naming any that is missing), the procedural ones, and interface images
// re-uploaded when their version changes.
#include <GLES3/gl3.h>

#include <map>
#include <set>
#include <string>

#include "engine/render/LineRenderer.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class TextureCache {
 public:
  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();

  GLuint White();
  GLuint Black();
  // White sampled like a model's base-colour image (sRGB, clamped).
  GLuint ModelWhite();
  GLuint Pattern(LinePattern p);
  GLuint ParticleDisc();
  // "name" -> sprites/name.png, else textures/name.png; a name with a '/' or
  // a '.' is an asset path. Missing or unreadable images draw white.
  GLuint Image(const std::string& name);
  // Pixels held elsewhere (a model's pictures), uploaded once under `key`;
  // rows top first, as they sit in the file (glTF's uv origin is the top).
  GLuint Rgba(const std::string& key, int w, int h, const unsigned char* px);
  // Interface images by their id; uploaded again when `version` changes.
  GLuint Ui(int id, const UiImage& image);
  // The texture already made from this version of the image, or 0.
  GLuint UiIfCurrent(int id, const UiImage& image) const;
  void Clear();

  static GLuint Upload(int w, int h, int channels, const unsigned char* px, bool repeat, bool mipmaps);
  // RGBA pixels of an image file: 16-bit colour when every texel is opaque.
  static GLuint UploadOpaque565(int w, int h, const unsigned char* px);
  // RGBA pixels of a model's image: 8 bits a channel (sRGB for colours),
  // clamped at the edges, mipmapped. Top row first, as glTF's uv expects.
  static GLuint UploadModelImage(int w, int h, const unsigned char* px, bool srgb);

 private:
  GLuint _white = 0, _black = 0, _modelWhite = 0, _disc = 0;
  std::map<LinePattern, GLuint> _patterns;
  std::map<std::string, GLuint> _images;
  struct UiTex {
    GLuint tex = 0;
    uint32_t version = 0;
    int w = 0, h = 0;
  };
  std::map<int, UiTex> _ui;
};

}  // namespace engine

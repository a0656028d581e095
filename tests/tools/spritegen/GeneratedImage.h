#pragma once
// The generated art as the game reads it: decoded from the build's generated
// assets with the same image loader.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace artcheck {

struct Image {
  int width = 0, height = 0;
  int fileChannels = 0;       // as stored in the file
  std::vector<uint8_t> rgba;  // always expanded to four channels
  bool ok = false;

  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  int A(int x, int y) const { return At(x, y)[3]; }
  float Luma(int x, int y) const {
    const uint8_t* p = At(x, y);
    return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
  }
};

inline std::string GeneratedPath(const std::string& rel) { return std::string(LO_GENERATED_ASSETS) + "/" + rel; }

inline Image LoadFile(const std::string& path) {
  Image img;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) return img;
  img.width = w;
  img.height = h;
  img.fileChannels = n;
  img.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  img.ok = true;
  return img;
}

inline Image Load(const std::string& rel) { return LoadFile(GeneratedPath(rel)); }

}  // namespace artcheck

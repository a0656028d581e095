#pragma once
// TrueType text drawn into masks, for the painted sign and the price board.
#include <memory>
#include <string>
#include <vector>

#include "tools/spritegen/Canvas.h"

struct stbtt_fontinfo;

namespace spritegen {

class Font {
 public:
  // Throws std::runtime_error naming the file when it is missing or not a font.
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Advance width of a UTF-8 line at a cap-to-descender height of `px` pixels.
  float Measure(const std::string& utf8, float px, float tracking = 0) const;
  float Ascent(float px) const;
  // Height of a capital H above the baseline.
  float CapHeight(float px) const;
  // Adds the line's coverage into `m` (keeping the larger value per pixel),
  // starting at x with its baseline at row `baseline`.
  void Draw(Mask& m, const std::string& utf8, float px, float x, float baseline, float tracking = 0) const;
  const std::string& Path() const { return _path; }

 private:
  std::string _path;
  std::vector<unsigned char> _data;
  std::unique_ptr<stbtt_fontinfo> _info;
};

// Code points of a UTF-8 string; malformed bytes become U+FFFD.
std::vector<int> DecodeUtf8(const std::string& s);

}  // namespace spritegen

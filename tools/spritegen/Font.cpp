/*
 * Loads a TrueType file through stb_truetype and measures or draws UTF-8 lines with it. Measure
 * and Draw decode the text to code points and move a pen by advance, kerning and tracking, scaled
 * from the pixel height. Their pen steps must stay alike, or measured widths stop matching drawn
 * text. The font bytes stay in _data because _info points into them.
 */
#include "tools/spritegen/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace spritegen {

std::vector<int> DecodeUtf8(const std::string& s) {
  std::vector<int> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Counts the continuation bytes that should follow; -1 marks a byte that cannot start a
    // character.
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n == 0) {
      out.push_back(c);
      ++i;
      continue;
    }
    bool ok = n > 0 && i + n < s.size();
    // Keeps the lead byte's payload bits. For C3 A9, n = 1 leaves 3, and the loop makes 3 * 64 +
    // 0x29 = 0xE9.
    int cp = ok ? c & (0x3F >> n) : 0;
    for (int k = 1; ok && k <= n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence only one byte is skipped, so a valid character right behind it still
    // decodes.
    i += ok ? n + 1 : 1;
  }
  return out;
}

Font::Font(const std::string& path) : _path(path), _info(std::make_unique<stbtt_fontinfo>()) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(path + ": cannot open the font");
  _data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (_data.empty() || !stbtt_InitFont(_info.get(), _data.data(), stbtt_GetFontOffsetForIndex(_data.data(), 0)))
    throw std::runtime_error(path + ": not a TrueType font");
}

// Defined here because unique_ptr needs the complete stbtt_fontinfo, which the header only
// declares.
Font::~Font() = default;

float Font::Ascent(float px) const {
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(_info.get(), &asc, &desc, &gap);
  return asc * stbtt_ScaleForPixelHeight(_info.get(), px);
}

float Font::CapHeight(float px) const {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBox(_info.get(), 'H', &x0, &y0, &x1, &y1);
  return y1 * stbtt_ScaleForPixelHeight(_info.get(), px);
}

float Font::Measure(const std::string& utf8, float px, float tracking) const {
  float scale = stbtt_ScaleForPixelHeight(_info.get(), px);
  std::vector<int> cps = DecodeUtf8(utf8);
  float x = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(_info.get(), cps[i], &adv, &lsb);
    // Tracking goes between letters, so n letters get n - 1 gaps.
    x += adv * scale + (i + 1 < cps.size() ? tracking : 0);
    if (i + 1 < cps.size()) x += stbtt_GetCodepointKernAdvance(_info.get(), cps[i], cps[i + 1]) * scale;
  }
  return x;
}

void Font::Draw(Mask& m, const std::string& utf8, float px, float x, float baseline, float tracking) const {
  float scale = stbtt_ScaleForPixelHeight(_info.get(), px);
  std::vector<int> cps = DecodeUtf8(utf8);
  std::vector<unsigned char> glyph;
  for (size_t i = 0; i < cps.size(); ++i) {
    // Splits the pen into whole pixels and a fraction: 10.25 draws at column 10 with the glyph
    // rasterised 0.25 to the right.
    float fx = std::floor(x), fy = std::floor(baseline);
    float sx = x - fx, sy = baseline - fy;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(_info.get(), cps[i], scale, scale, sx, sy, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box but still advances the pen below.
    if (gw > 0 && gh > 0) {
      glyph.assign(static_cast<size_t>(gw) * gh, 0);
      stbtt_MakeCodepointBitmapSubpixel(_info.get(), glyph.data(), gw, gh, gw, scale, scale, sx, sy, cps[i]);
      for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
          m.Max(static_cast<int>(fx) + x0 + gx, static_cast<int>(fy) + y0 + gy,
                glyph[static_cast<size_t>(gy) * gw + gx] / 255.0f);
        }
    }
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(_info.get(), cps[i], &adv, &lsb);
    x += adv * scale + tracking;
    if (i + 1 < cps.size()) x += stbtt_GetCodepointKernAdvance(_info.get(), cps[i], cps[i + 1]) * scale;
  }
}

}  // namespace spritegen

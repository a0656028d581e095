#pragma once
// The font atlas: the regular and the bold face, and the display face of
// titles and the HUD, packed into one single-channel image at one pixel size.
// Text of every size scales these glyphs, so the renderer only ever binds one
// font texture (id 1). On a big or dense screen (a 4K monitor, a phone)
// interface text is drawn larger than the baked size, so the shared atlas is
// baked again, larger, once the screen needs it (EnsureSharpFor): text stays
// sharp instead of being magnified.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/UiDrawList.h"

namespace engine {

enum class FontStyle { Regular = 0, Bold = 1, Display = 2 };

// One packed glyph. The quad is relative to the pen on the baseline, in atlas
// pixels with y up; v0 is the glyph's top row in the image.
struct GlyphInfo {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  bool visible() const { return x1 > x0 && y1 > y0; }
};

class GlyphAtlas {
 public:
  // Glyphs are rasterised at this pixel height unless a screen needs more.
  static constexpr float BAKE_SIZE = 48.0f;
  static constexpr float MAX_BAKE_SIZE = 128.0f;
  // The interface's reference height: a canvas drawn on this many pixels is at scale 1.
  static constexpr float REFERENCE_HEIGHT = 1080.0f;
  static constexpr const char* REGULAR_FONT = "fonts/DejaVuSans.ttf";
  static constexpr const char* BOLD_FONT = "fonts/DejaVuSans-Bold.ttf";
  // Tall condensed capitals (lower case draws as small capitals).
  static constexpr const char* DISPLAY_FONT = "fonts/BebasNeue-Bold.otf";
  static constexpr int FACES = 3;
  // Inclusive code point ranges that are packed: Latin with Latin-1 and
  // Extended-A (Turkish), Cyrillic, general punctuation, currency signs and the
  // replacement character.
  static const std::vector<std::pair<uint32_t, uint32_t>>& Ranges();

  GlyphAtlas();
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Packs the faces from TrueType or OpenType data (an empty bold reuses the
  // regular face, an empty display face the bold one). On failure returns
  // false and says why in *error; the atlas stays empty.
  bool Build(std::vector<unsigned char> regular, std::vector<unsigned char> bold, std::string* error,
             std::vector<unsigned char> display = {}, float bakeSize = BAKE_SIZE);
  // The pixel height glyphs are baked at (the metrics below are in these pixels).
  float bakeSize() const { return _bakeSize; }
  // Bumped by every bake: text laid out against an older one lays out again.
  uint32_t generation() const { return _image.version; }
  // The bake size a screen this many pixels high wants (steps of 16, so a
  // window dragged larger bakes a few times at most).
  static float BakeSizeFor(float screenHeight);
  // Bakes the shared atlas again if the screen wants bigger glyphs than it has.
  static void EnsureSharpFor(float screenHeight);

  // The atlas of the game's fonts, read through Assets on first use. Missing or
  // broken font files are logged once as an error naming the file; text then
  // draws nothing instead of stopping the game.
  static GlyphAtlas& Shared();

  bool ready() const { return _ready; }
  // Null when the code point is not in the packed ranges or not in the face.
  const GlyphInfo* Glyph(FontStyle style, uint32_t codepoint) const;
  bool HasGlyph(FontStyle style, uint32_t codepoint) const { return Glyph(style, codepoint) != nullptr; }
  // Extra advance between two code points, atlas pixels (usually negative).
  float Kerning(FontStyle style, uint32_t left, uint32_t right) const;
  // Vertical metrics in atlas pixels: ascent above the baseline (positive),
  // descent below it (negative), and the gap between lines.
  float ascent(FontStyle style) const;
  float descent(FontStyle style) const;
  float lineGap(FontStyle style) const;

  const UiImage& image() const { return _image; }
  // Frees the image's pixels once a renderer holds its own copy; the size,
  // version and glyphs stay. ImageWithPixels() draws them again, identical
  // (for a renderer that lost its copy).
  void ReleasePixels();
  const UiImage& ImageWithPixels();

 private:
  struct Face;
  // Packs every face's glyphs into a w x h image at bakeSize; false when they
  // do not fit (error empty) or packing cannot start (error says so). The
  // image is then cut to the rows the glyphs reach (`rows`). With setGlyphs
  // the faces' glyph tables are filled from the packing.
  bool Pack(int w, int h, float bakeSize, std::vector<unsigned char>& pixels, int& rows, bool setGlyphs,
            std::string& error);
  std::unique_ptr<Face> _faces[FACES];
  UiImage _image;
  int _packHeight = 0;  // the height packed into, before the cut
  bool _ready = false;
  float _bakeSize = BAKE_SIZE;
};

}  // namespace engine

#pragma once
// Lays UTF-8 text out in a rectangle from the glyph atlas: explicit and word
// wrapped line breaks, nine alignments, line spacing, kerning. Pure: the Text
// component caches the result and only lays out again when something changed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/UiRect.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct TextSettings {
  float fontSize = 14;  // height from the font's ascent to its descent, interface units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrapping = true;   // break lines at word boundaries to fit the width
  float lineSpacing = 1;  // multiplier of the font's line height
  FontStyle style = FontStyle::Regular;
};

struct LaidGlyph {
  uint32_t codepoint = 0;
  int line = 0;
  Vec2 min, max;      // quad, in the rectangle's space (y up)
  Vec2 uvMin, uvMax;  // uvMin.y is the top row
};

struct TextLine {
  std::u32string text;  // what the line shows, without the spaces it was broken at
  float width = 0;
  float baseline = 0;  // y of the baseline
  float left = 0;      // x where the line starts
};

struct TextLayoutResult {
  std::vector<LaidGlyph> glyphs;  // visible glyphs only (no spaces)
  std::vector<TextLine> lines;
  float lineHeight = 0;
  float width = 0;                // widest line
  float height = 0;               // from the first line's ascent to the last line's descent
  int missingGlyphs = 0;          // letters drawn as the replacement glyph
  std::vector<uint32_t> missing;  // which code points those were, each once
};

// Invalid byte sequences decode as U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view text);
// The same into `out` (replacing what it held), keeping its storage.
void DecodeUtf8(std::string_view text, std::u32string& out);
std::string EncodeUtf8(std::u32string_view text);

TextLayoutResult LayoutText(const GlyphAtlas& atlas, std::string_view utf8, const UiRect& rect,
                            const TextSettings& settings);
// The same into `out`, reusing its storage: a text that changes every second
// (the night clock) lays out again without allocating once its buffers have grown.
void LayoutText(const GlyphAtlas& atlas, std::string_view utf8, const UiRect& rect, const TextSettings& settings,
                TextLayoutResult& out);

}  // namespace engine

LO_ENUM_NAMES(engine::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight");

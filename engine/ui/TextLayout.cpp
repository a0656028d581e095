/*
 * Decodes UTF-8 and turns it into positioned glyph quads. LayoutText() works in passes: it
 * normalises control characters, breaks the text into spans, derives the block's height and top
 * from their number, and then places the glyphs of each line. Breaking and placing have to add up
 * advances and kerning in the same way, or a line could come out wider than the break allowed. The
 * vertical maths has y pointing up, so later lines get smaller baselines.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

namespace engine {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  DecodeUtf8(s, out);
  return out;
}

void DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  // Each byte yields at most one code point, so the loop does not outgrow this.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // Counts the bytes that follow the lead byte; 0x80 to 0xBF and 0xF8 upwards cannot lead and
    // give -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, the euro sign.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so a good character behind a broken one survives: C3 41
      // gives U+FFFD and then A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
}

// Picks the length from the value alone. Surrogates and values past U+10FFFF are not filtered, so
// the caller must pass valid code points, as DecodeUtf8() produces.
std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    auto cp = static_cast<uint32_t>(c);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

namespace {

// Measures for the line breaks with the same fallback glyph and kerning as the placing loop in
// LayoutText(). When there is no replacement glyph either, a character adds no advance of its own.
struct Measurer {
  const GlyphAtlas& atlas;
  FontStyle style;
  float scale;
  const GlyphInfo* replacement;

  const GlyphInfo* Find(uint32_t cp) const {
    const GlyphInfo* g = atlas.Glyph(style, cp);
    return g ? g : replacement;
  }
  float Advance(uint32_t prev, uint32_t cp) const {
    const GlyphInfo* g = Find(cp);
    // A prev of 0 marks the start of a line, so no kerning is carried over from the line before.
    float k = prev ? atlas.Kerning(style, prev, cp) : 0;
    return ((g ? g->advance : 0) + k) * scale;
  }
  float Width(const std::u32string& s, size_t from, size_t to) const {
    float w = 0;
    uint32_t prev = 0;
    for (size_t i = from; i < to; ++i) {
      w += Advance(prev, s[i]);
      prev = s[i];
    }
    return w;
  }
};

}  // namespace

TextLayoutResult LayoutText(const GlyphAtlas& atlas, std::string_view utf8, const UiRect& rect,
                            const TextSettings& settings) {
  TextLayoutResult result;
  LayoutText(atlas, utf8, rect, settings, result);
  return result;
}

void LayoutText(const GlyphAtlas& atlas, std::string_view utf8, const UiRect& rect, const TextSettings& settings,
                TextLayoutResult& result) {
  // Emptied, not replaced: the vectors and the lines' strings keep their
  // storage (lines are reused in place and the extra ones dropped at the end).
  result.glyphs.clear();
  result.missing.clear();
  result.lineHeight = result.width = result.height = 0;
  result.missingGlyphs = 0;
  if (!atlas.ready() || settings.fontSize <= 0) {
    result.lines.clear();
    return;
  }
  size_t linesUsed = 0;
  const FontStyle style = settings.style;
  const float scale = settings.fontSize / atlas.bakeSize();
  const GlyphInfo* replacement = atlas.Glyph(style, 0xFFFD);
  // May still be null when the font has neither glyph, which is why g is tested again while
  // placing.
  if (!replacement) replacement = atlas.Glyph(style, '?');
  Measurer m{atlas, style, scale, replacement};

  // Normalise: CR LF and lone CR end lines, tabs become spaces, other controls go.
  // Scratch kept per thread for the same reason as the result's storage.
  thread_local std::u32string raw, text;
  text.clear();
  {
    DecodeUtf8(utf8, raw);
    for (size_t i = 0; i < raw.size(); ++i) {
      char32_t c = raw[i];
      if (c == U'\r') {
        // The LF that follows makes the break, so CR LF ends one line and not two.
        if (i + 1 < raw.size() && raw[i + 1] == U'\n') continue;
        c = U'\n';
      }
      if (c == U'\t') c = U' ';
      if (c < 0x20 && c != U'\n') continue;
      text.push_back(c);
    }
  }

  const float ascent = atlas.ascent(style) * scale;
  const float descent = atlas.descent(style) * scale;
  result.lineHeight = (ascent - descent + atlas.lineGap(style) * scale) * settings.lineSpacing;
  const bool wrap = settings.wrapping && rect.width > 0;
  // The small margin keeps rounding from wrapping text in a box exactly as wide as the text.
  const float maxWidth = rect.width + 1e-3f;

  // Break into lines: [start, end) of each, with the spaces at a wrap left out.
  struct Span {
    size_t start, end;
  };
  thread_local std::vector<Span> spans;
  spans.clear();
  size_t paraStart = 0;
  // With <= an empty text still gets one empty line, and a newline at the very end opens another.
  while (paraStart <= text.size()) {
    size_t paraEnd = text.find(U'\n', paraStart);
    if (paraEnd == std::u32string::npos) paraEnd = text.size();
    size_t i = paraStart;
    while (true) {
      size_t lineStart = i, j = i, lineEnd = paraEnd, next = paraEnd;
      size_t lastSpace = std::u32string::npos;  // start of the last run of spaces
      float pen = 0;
      uint32_t prev = 0;
      for (; j < paraEnd; ++j) {
        char32_t c = text[j];
        float adv = m.Advance(prev, c);
        // Spaces may hang over the edge without causing a wrap. Requiring j > lineStart leaves at
        // least one character on a line, so a box narrower than a letter still makes progress.
        if (wrap && c != U' ' && j > lineStart && pen + adv > maxWidth) {
          if (lastSpace != std::u32string::npos && lastSpace > lineStart) {
            // With advances of 10 and a width of 35, "aa bb" breaks when the first b would reach
            // 40: this line ends at 2 and the next starts at 3.
            lineEnd = lastSpace;
            next = lastSpace;
            while (next < paraEnd && text[next] == U' ') ++next;
          } else {
            // One word wider than the line: break inside it.
            lineEnd = j;
            next = j;
          }
          break;
        }
        if (c == U' ' && (j == lineStart || text[j - 1] != U' ')) lastSpace = j;
        pen += adv;
        prev = c;
      }
      spans.push_back({lineStart, lineEnd});
      if (next >= paraEnd) break;
      i = next;
    }
    if (paraEnd == text.size()) break;
    paraStart = paraEnd + 1;
  }

  const size_t n = spans.size();
  // Line spacing counts only between lines: three lines with 20 from ascent to descent and a line
  // height of 24 take 20 + 2 * 24 = 68.
  result.height = n ? (ascent - descent) + result.lineHeight * static_cast<float>(n - 1) : 0;
  float blockTop;
  switch (settings.alignment) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      blockTop = rect.y + rect.height;
      break;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      blockTop = rect.y + rect.height * 0.5f + result.height * 0.5f;
      break;
    default:
      blockTop = rect.y + result.height;
      break;
  }
  // Relies on the order of TextAnchor, three columns to a row: LowerCenter is 7, and 7 % 3 = 1
  // means centred.
  const int column = static_cast<int>(settings.alignment) % 3;

  for (size_t li = 0; li < n; ++li) {
    if (linesUsed == result.lines.size()) result.lines.emplace_back();
    TextLine& line = result.lines[linesUsed++];
    size_t s = spans[li].start, e = spans[li].end;
    while (e > s && text[e - 1] == U' ') --e;  // trailing spaces take no room
    line.text.assign(text, spans[li].start, spans[li].end - spans[li].start);
    while (!line.text.empty() && line.text.back() == U' ') line.text.pop_back();
    line.width = m.Width(text, s, e);
    line.baseline = blockTop - ascent - result.lineHeight * static_cast<float>(li);
    line.left = column == 0   ? rect.x
                : column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                              : rect.x + rect.width - line.width;
    result.width = std::max(result.width, line.width);

    float pen = line.left;
    uint32_t prev = 0;
    for (size_t i = s; i < e; ++i) {
      uint32_t cp = text[i];
      const GlyphInfo* g = atlas.Glyph(style, cp);
      if (!g) {
        g = replacement;
        result.missingGlyphs++;
        if (std::find(result.missing.begin(), result.missing.end(), cp) == result.missing.end())
          result.missing.push_back(cp);
      }
      // Kerning looks up the original code points even where the replacement is drawn, as
      // Advance() does.
      if (prev) pen += atlas.Kerning(style, prev, cp) * scale;
      if (g && g->visible()) {
        LaidGlyph lg;
        lg.codepoint = cp;
        lg.line = static_cast<int>(li);
        lg.min = {pen + g->x0 * scale, line.baseline + g->y0 * scale};
        lg.max = {pen + g->x1 * scale, line.baseline + g->y1 * scale};
        lg.uvMin = {g->u0, g->v0};
        lg.uvMax = {g->u1, g->v1};
        result.glyphs.push_back(lg);
      }
      // Outside the visibility test, because a space has no quad but must still move the pen.
      if (g) pen += g->advance * scale;
      prev = cp;
    }
  }
  result.lines.resize(linesUsed);
}

}  // namespace engine

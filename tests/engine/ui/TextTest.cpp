#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Assets.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

const GlyphAtlas& Atlas() {
  const GlyphAtlas& a = GlyphAtlas::Shared();
  EXPECT_TRUE(a.ready()) << "the game's fonts did not load from assets/fonts";
  return a;
}

TextSettings At(float size, TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = true) {
  TextSettings s;
  s.fontSize = size;
  s.alignment = anchor;
  s.wrapping = wrap;
  return s;
}

float WidthOf(const std::string& s, float size = GlyphAtlas::BAKE_SIZE) {
  return LayoutText(Atlas(), s, {}, At(size, TextAnchor::UpperLeft, false)).width;
}

std::vector<std::string> Lines(const TextLayoutResult& r) {
  std::vector<std::string> out;
  for (auto& l : r.lines) out.push_back(EncodeUtf8(l.text));
  return out;
}

}  // namespace

TEST(Utf8, DecodesTextAndReplacesBrokenBytes) {
  struct Case {
    const char* bytes;
    std::u32string want;
  } cases[] = {
      {"abc", U"abc"},
      {"\xD0\x96", U"\u0416"},                              // Ж
      {"\xC5\x9F\xC4\x9F\xC4\xB0", U"\u015F\u011F\u0130"},  // ş ğ İ
      {"\xE2\x82\xAC", U"\u20AC"},                          // €
      {"\xF0\x9F\x98\x80", U"\U0001F600"},                  // four bytes
      {"\xFF", U"\uFFFD"},                                  // never valid
      {"\xD0", U"\uFFFD"},                                  // cut short at the end
      {"\xD0"
       "A",
       U"\uFFFD"
       "A"},                                    // cut short before an ASCII letter, which survives
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate half is not text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.want) << "bytes " << c.bytes;
  }
  std::string mixed = "Şiş kebap · İstanbul · Ночная смена — €5";
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(mixed)), mixed);
}

TEST(GlyphAtlasTest, HoldsTheLettersOfEveryGameLanguageInBothStyles) {
  const GlyphAtlas& a = Atlas();
  ASSERT_TRUE(a.ready());
  EXPECT_EQ(a.image().channels, 1);
  EXPECT_EQ(a.image().pixels.size(), static_cast<size_t>(a.image().width) * a.image().height);
  std::u32string letters =
      DecodeUtf8("şğİıŞĞüöçÜÖÇ ыЖщЁйЯ ñÑáéíóú¿¡ äöüßÄ — «»…€₽₺");
  for (FontStyle style : {FontStyle::Regular, FontStyle::Bold})
    for (char32_t c : letters) {
      const GlyphInfo* g = a.Glyph(style, c);
      ASSERT_NE(g, nullptr) << "U+" << std::hex << static_cast<uint32_t>(c) << " style " << static_cast<int>(style);
      if (c != U' ') {
        EXPECT_TRUE(g->visible()) << "U+" << std::hex << static_cast<uint32_t>(c);
        EXPECT_GT(g->advance, 0);
      }
    }
  // The dotted capital I is taller than the dotless one: the dot made it into the atlas.
  EXPECT_GT(a.Glyph(FontStyle::Regular, U'\u0130')->y1, a.Glyph(FontStyle::Regular, U'I')->y1);
  // Bold is drawn wider.
  EXPECT_GT(a.Glyph(FontStyle::Bold, U'Ж')->advance, a.Glyph(FontStyle::Regular, U'Ж')->advance);
  // The display face is its own (condensed), not the bold one standing in.
  ASSERT_NE(a.Glyph(FontStyle::Display, U'Ж'), nullptr);
  EXPECT_LT(a.Glyph(FontStyle::Display, U'Ж')->advance, a.Glyph(FontStyle::Bold, U'Ж')->advance * 0.8f);

  const char* languages[] = {"The night shift begins", "Ночная смена начинается", "Gece vardiyası başlıyor",
                             "Empieza el turno de noche", "Die Nachtschicht beginnt"};
  for (const char* s : languages) {
    auto r = LayoutText(a, s, {0, 0, 2000, 100}, At(32));
    EXPECT_EQ(r.missingGlyphs, 0) << s;
    EXPECT_EQ(r.lines.size(), 1u) << s;
  }
}

// The game's fonts are cut down to the packed ranges: every text of the
// language table still has all its letters (in the display face of titles and
// the HUD too), and nothing the full DejaVu faces
// draw in those ranges was cut away.
TEST(GlyphAtlasTest, CutFontsKeepEveryLetterTheGameShows) {
  const GlyphAtlas& a = Atlas();
  ASSERT_TRUE(a.ready());
  for (char32_t c : DecodeUtf8(Assets::ReadText("lang/lang.csv"))) {
    if (c < 0x20) continue;  // line ends of the table
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold, FontStyle::Display})
      EXPECT_TRUE(a.HasGlyph(style, c)) << "U+" << std::hex << static_cast<uint32_t>(c) << " style "
                                        << static_cast<int>(style);
  }

  const std::filesystem::path full = "/usr/share/fonts/truetype/dejavu";
  if (!std::filesystem::exists(full / "DejaVuSans.ttf")) GTEST_SKIP() << "the full DejaVu fonts are not installed";
  auto read = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
  };
  GlyphAtlas whole;
  std::string error;
  ASSERT_TRUE(whole.Build(read(full / "DejaVuSans.ttf"), read(full / "DejaVuSans-Bold.ttf"), &error)) << error;
  int compared = 0;
  for (auto [first, last] : GlyphAtlas::Ranges())
    for (uint32_t c = first; c <= last; ++c)
      for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
        const GlyphInfo *cut = a.Glyph(style, c), *ref = whole.Glyph(style, c);
        ASSERT_EQ(cut != nullptr, ref != nullptr) << "U+" << std::hex << c << " style " << static_cast<int>(style);
        if (!ref) continue;
        // The same outline and spacing: text looks and lays out as before.
        EXPECT_EQ(cut->advance, ref->advance) << "U+" << std::hex << c;
        EXPECT_EQ(cut->x1 - cut->x0, ref->x1 - ref->x0) << "U+" << std::hex << c;
        EXPECT_EQ(cut->y1 - cut->y0, ref->y1 - ref->y0) << "U+" << std::hex << c;
        ++compared;
      }
  EXPECT_GT(compared, 800);
}

TEST(TextLayoutTest, BreaksLinesAtNewlinesWordsAndOverlongWords) {
  const float w = GlyphAtlas::BAKE_SIZE;
  struct Case {
    const char* text;
    float width;  // 0: no wrapping
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb", 0, {"a", "b"}},
      {"a\n\nb", 0, {"a", "", "b"}},
      {"a\r\nb\rc", 0, {"a", "b", "c"}},
      {"one two three", WidthOf("one two") + 1, {"one two", "three"}},
      {"one two three", WidthOf("one two") - 1, {"one", "two", "three"}},
      {"one    two", WidthOf("one") + 1, {"one", "two"}},  // the spaces at the break go
      {"abcdefghij", WidthOf("abcde") + 0.5f, {"abcde", "fghij"}},
      {"Gece vardiyası başlıyor", WidthOf("Gece vardiyası") + 1, {"Gece vardiyası", "başlıyor"}},
      {"Ночная смена", WidthOf("Ночная") + 1, {"Ночная", "смена"}},
      {"", 0, {""}},
  };
  for (const auto& c : cases) {
    TextSettings s = At(w, TextAnchor::UpperLeft, c.width > 0);
    auto r = LayoutText(Atlas(), c.text, {0, 0, c.width, 500}, s);
    EXPECT_EQ(Lines(r), c.lines) << "'" << c.text << "' in width " << c.width;
    for (auto& l : r.lines)
      if (c.width > 0) EXPECT_LE(l.width, c.width + 1e-3f) << "'" << c.text << "'";
  }
  // Without wrapping a long text stays on one line whatever the width.
  auto r = LayoutText(Atlas(), "one two three", {0, 0, 10, 100}, At(w, TextAnchor::UpperLeft, false));
  EXPECT_EQ(r.lines.size(), 1u);
}

TEST(TextLayoutTest, NineAlignmentsPlaceTheBlock) {
  const GlyphAtlas& a = Atlas();
  const float size = 24, scale = size / GlyphAtlas::BAKE_SIZE;
  const float ascent = a.ascent(FontStyle::Regular) * scale, descent = a.descent(FontStyle::Regular) * scale;
  const UiRect rect{-200, -150, 400, 300};  // origin at the centre, as an element's own space
  const float lineW = WidthOf("Hi", size), blockH = ascent - descent;
  struct Case {
    TextAnchor anchor;
    float left, baseline;
  } cases[] = {
      {TextAnchor::UpperLeft, -200, 150 - ascent},
      {TextAnchor::UpperCenter, -lineW / 2, 150 - ascent},
      {TextAnchor::UpperRight, 200 - lineW, 150 - ascent},
      {TextAnchor::MiddleLeft, -200, blockH / 2 - ascent},
      {TextAnchor::MiddleCenter, -lineW / 2, blockH / 2 - ascent},
      {TextAnchor::MiddleRight, 200 - lineW, blockH / 2 - ascent},
      {TextAnchor::LowerLeft, -200, -150 - descent},
      {TextAnchor::LowerCenter, -lineW / 2, -150 - descent},
      {TextAnchor::LowerRight, 200 - lineW, -150 - descent},
  };
  for (const auto& c : cases) {
    auto r = LayoutText(a, "Hi", rect, At(size, c.anchor));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NEAR(r.lines[0].left, c.left, 1e-3f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(r.lines[0].baseline, c.baseline, 1e-3f) << static_cast<int>(c.anchor);
    ASSERT_FALSE(r.glyphs.empty());
    EXPECT_NEAR(r.height, blockH, 1e-3f);
  }
}

TEST(TextLayoutTest, SizeAndLineSpacingScaleTheLayout) {
  const GlyphAtlas& a = Atlas();
  const float lineGapBake =
      a.ascent(FontStyle::Regular) - a.descent(FontStyle::Regular) + a.lineGap(FontStyle::Regular);
  for (float spacing : {1.0f, 1.5f}) {
    TextSettings s = At(24);
    s.lineSpacing = spacing;
    auto r = LayoutText(a, "first\nsecond", {0, 0, 500, 500}, s);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_NEAR(r.lines[0].baseline - r.lines[1].baseline, lineGapBake * 0.5f * spacing, 1e-3f);
  }
  // Half the size, half the width; glyph quads scale the same way.
  EXPECT_NEAR(WidthOf("Ночь", 24), WidthOf("Ночь", 48) / 2, 1e-3f);
  auto big = LayoutText(a, "Ж", {}, At(48)), small = LayoutText(a, "Ж", {}, At(24));
  ASSERT_EQ(big.glyphs.size(), 1u);
  ASSERT_EQ(small.glyphs.size(), 1u);
  EXPECT_NEAR(small.glyphs[0].max.y - small.glyphs[0].min.y, (big.glyphs[0].max.y - big.glyphs[0].min.y) / 2, 1e-3f);
}

TEST(TextLayoutTest, LettersOutsideTheAtlasDrawAsTheReplacementGlyph) {
  auto r = LayoutText(Atlas(), "a日本b", {0, 0, 1000, 100}, At(32));
  EXPECT_EQ(r.missingGlyphs, 2);
  EXPECT_EQ(r.glyphs.size(), 4u) << "each missing letter still takes a visible place";
  const GlyphInfo* rep = Atlas().Glyph(FontStyle::Regular, 0xFFFD);
  ASSERT_NE(rep, nullptr);
  EXPECT_NEAR(r.glyphs[1].uvMin.x, rep->u0, 1e-6f);
}

// The night clock lays out into the same result every second: what was there
// before (more lines, more glyphs, missing letters) must not show through.
TEST(TextLayoutTest, LayingOutIntoAUsedResultGivesTheFreshLayout) {
  const GlyphAtlas& a = Atlas();
  const UiRect wide{0, 0, 1000, 500}, narrow{0, 0, WidthOf("one two", 24) + 1, 500};
  struct Step {
    const char* text;
    UiRect rect;
  } steps[] = {
      {"one two three four\nfive", narrow}, {"89:59", wide}, {"a日本b\nc", wide},
      {"", wide},  {"AV Ночь AV", narrow},  {"89:58", wide},
  };
  TextLayoutResult reused;
  for (const auto& st : steps) {
    LayoutText(a, st.text, st.rect, At(24), reused);
    TextLayoutResult fresh = LayoutText(a, st.text, st.rect, At(24));
    const std::string what = std::string("'") + st.text + "'";
    EXPECT_EQ(Lines(reused), Lines(fresh)) << what;
    ASSERT_EQ(reused.lines.size(), fresh.lines.size()) << what;
    for (size_t i = 0; i < fresh.lines.size(); ++i) {
      EXPECT_EQ(reused.lines[i].width, fresh.lines[i].width) << what;
      EXPECT_EQ(reused.lines[i].baseline, fresh.lines[i].baseline) << what;
      EXPECT_EQ(reused.lines[i].left, fresh.lines[i].left) << what;
    }
    ASSERT_EQ(reused.glyphs.size(), fresh.glyphs.size()) << what;
    for (size_t i = 0; i < fresh.glyphs.size(); ++i) {
      EXPECT_EQ(reused.glyphs[i].codepoint, fresh.glyphs[i].codepoint) << what;
      EXPECT_EQ(reused.glyphs[i].min.x, fresh.glyphs[i].min.x) << what;
      EXPECT_EQ(reused.glyphs[i].max.y, fresh.glyphs[i].max.y) << what;
    }
    EXPECT_EQ(reused.missingGlyphs, fresh.missingGlyphs) << what;
    EXPECT_EQ(reused.missing, fresh.missing) << what;
    EXPECT_EQ(reused.width, fresh.width) << what;
    EXPECT_EQ(reused.height, fresh.height) << what;
  }
}

// Kerning is remembered in fixed slots that pairs share: a pair whose slot
// another pair took must still get its own value.
TEST(GlyphAtlasTest, KerningStaysRightWhenPairsShareASlot) {
  const GlyphAtlas& a = Atlas();
  const float av = a.Kerning(FontStyle::Regular, 'A', 'V');
  ASSERT_NE(av, 0.0f) << "the regular face kerns A and V";
  // Every pair of these letters, many times the slots there are, then A V again.
  std::vector<float> first;
  for (uint32_t l = 0x20; l < 0x7F; ++l)
    for (uint32_t r = 0x20; r < 0x7F; ++r) first.push_back(a.Kerning(FontStyle::Regular, l, r));
  EXPECT_EQ(a.Kerning(FontStyle::Regular, 'A', 'V'), av);
  size_t i = 0;
  for (uint32_t l = 0x20; l < 0x7F; ++l)
    for (uint32_t r = 0x20; r < 0x7F; ++r) ASSERT_EQ(a.Kerning(FontStyle::Regular, l, r), first[i++]) << l << " " << r;
}

TEST(TextComponent, DrawsOneAtlasQuadPerVisibleLetter) {
  Text t;
  t.SetText("Ab c\nЖ");
  t.SetFontSize(30);
  t.SetColor({0, 1, 0, 0.5f});
  UiBatch b;
  t.Populate({0, 0, 300, 200}, b);
  EXPECT_EQ(b.texture, UiSystem::FONT_TEXTURE);
  ASSERT_EQ(b.vertices.size(), 4u * 6u);
  for (auto& v : b.vertices) {
    EXPECT_GE(v.uv.x, 0);
    EXPECT_LE(v.uv.x, 1);
    EXPECT_GE(v.uv.y, 0);
    EXPECT_LE(v.uv.y, 1);
    EXPECT_EQ(v.color, (Color{0, 1, 0, 0.5f}));
  }
  // The cached layout follows changes of text and rectangle.
  EXPECT_EQ(t.Layout({0, 0, 300, 200}).lines.size(), 2u);
  t.SetText("one line");
  EXPECT_EQ(t.Layout({0, 0, 300, 200}).lines.size(), 1u);
  EXPECT_EQ(t.Layout({0, 0, WidthOf("one", 30) + 1, 200}).lines.size(), 2u);
  EXPECT_NEAR(t.PreferredSize().x, WidthOf("one line", 30), 1e-3f);
}

TEST(GlyphAtlasTest, BigScreensGetGlyphsBakedLargerAndTextKeepsItsSize) {
  struct Case {
    float screenHeight, bake;
  };
  for (Case c : {Case{720, 48}, Case{1080, 48}, Case{1440, 64}, Case{2160, 96}, Case{4320, 128}, Case{0, 48}})
    EXPECT_EQ(GlyphAtlas::BakeSizeFor(c.screenHeight), c.bake) << c.screenHeight;

  // A larger bake holds bigger glyph images, but text of a given size lays out the same.
  auto bytes = [](const char* f) { return Assets::ReadBytes(f); };
  GlyphAtlas small, large;
  std::string why;
  ASSERT_TRUE(small.Build(bytes(GlyphAtlas::REGULAR_FONT), bytes(GlyphAtlas::BOLD_FONT), &why)) << why;
  ASSERT_TRUE(large.Build(bytes(GlyphAtlas::REGULAR_FONT), bytes(GlyphAtlas::BOLD_FONT), &why, {}, 96)) << why;
  EXPECT_EQ(large.bakeSize(), 96);
  const GlyphInfo* g48 = small.Glyph(FontStyle::Regular, 'W');
  const GlyphInfo* g96 = large.Glyph(FontStyle::Regular, 'W');
  ASSERT_TRUE(g48 && g96);
  EXPECT_GT((g96->u1 - g96->u0) * large.image().width, 1.8f * (g48->u1 - g48->u0) * small.image().width)
      << "twice the pixels for each glyph";
  for (const char* s : {"Ночная смена", "Şiş kebap", "Serve the visitors"}) {
    float a = LayoutText(small, s, {}, At(30, TextAnchor::UpperLeft, false)).width;
    float b = LayoutText(large, s, {}, At(30, TextAnchor::UpperLeft, false)).width;
    EXPECT_NEAR(b, a, a * 0.02f) << s;
  }
}

// The atlas of the game's two faces, baked at `bake` pixels.
static ::testing::AssertionResult BuildGameAtlas(GlyphAtlas& atlas, float bake) {
  std::string why;
  if (atlas.Build(Assets::ReadBytes(GlyphAtlas::REGULAR_FONT), Assets::ReadBytes(GlyphAtlas::BOLD_FONT), &why, {},
                  bake))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

// The packer fills the image from the top; the empty rows below the lowest
// glyph are not kept (a third of the atlas at the usual bake).
TEST(GlyphAtlasTest, TheImageEndsWhereTheLowestGlyphDoes) {
  for (float bake : {48.0f, 96.0f}) {
    SCOPED_TRACE(bake);
    GlyphAtlas atlas;
    ASSERT_TRUE(BuildGameAtlas(atlas, bake));
    const UiImage& img = atlas.image();
    ASSERT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
    int lastInk = -1;
    for (int y = img.height - 1; y >= 0 && lastInk < 0; --y)
      for (int x = 0; x < img.width; ++x)
        if (img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] != 0) {
          lastInk = y;
          break;
        }
    EXPECT_GE(lastInk, img.height - 6) << "no empty band under the glyphs";
    // The glyphs' places are measured in the cut image: a letter still shows its own ink.
    const GlyphInfo* g = atlas.Glyph(FontStyle::Regular, 'M');
    ASSERT_NE(g, nullptr);
    int ink = 0;
    for (int y = static_cast<int>(g->v0 * img.height); y < static_cast<int>(g->v1 * img.height); ++y)
      for (int x = static_cast<int>(g->u0 * img.width); x < static_cast<int>(g->u1 * img.width); ++x)
        ink += img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] > 128;
    EXPECT_GT(ink, (g->x1 - g->x0) * (g->y1 - g->y0) * 0.2f) << "'M' is where its table says";
  }
}

TEST(GlyphAtlasTest, ReleasedPixelsAreDrawnAgainIdenticalWithTheSameGlyphsAndVersion) {
  // A renderer lets the atlas's pixels go once uploaded; one that lost its copy asks for them again.
  for (float bake : {48.0f, 96.0f}) {
    SCOPED_TRACE(bake);
    GlyphAtlas atlas;
    ASSERT_TRUE(BuildGameAtlas(atlas, bake));
    const std::vector<uint8_t> pixels = atlas.image().pixels;
    const uint32_t version = atlas.image().version;
    const GlyphInfo* w = atlas.Glyph(FontStyle::Bold, 0x416);  // Cyrillic Zhe
    ASSERT_NE(w, nullptr);
    const GlyphInfo before = *w;

    atlas.ReleasePixels();
    EXPECT_EQ(atlas.image().pixels.capacity(), 0u) << "the memory itself is given back";
    EXPECT_EQ(atlas.image().width * atlas.image().height, static_cast<int>(pixels.size()));

    const UiImage& again = atlas.ImageWithPixels();
    EXPECT_EQ(again.pixels, pixels);
    EXPECT_EQ(again.version, version) << "text laid out against the atlas stays valid";
    ASSERT_EQ(atlas.Glyph(FontStyle::Bold, 0x416), w) << "the glyph tables are not rebuilt";
    EXPECT_EQ(w->u0, before.u0);
    EXPECT_EQ(w->v1, before.v1);
    EXPECT_EQ(w->advance, before.advance);
  }
}

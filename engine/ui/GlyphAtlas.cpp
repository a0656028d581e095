/*
 * Loads three font faces, packs their glyphs into one image and answers the lookups text layout
 * makes. Build takes the font bytes, sets up each face and calls Pack with growing image sizes
 * until the glyphs fit; Pack draws the pixels and fills the glyph tables. Pixels may be dropped
 * afterwards and drawn again from the kept font data without touching those tables. Shared builds
 * one atlas on first use, and EnsureSharpFor rebuilds that one larger when the screen asks for it.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

// stb_rect_pack must come first so stb_truetype packs with it.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace engine {

// stb's font info points into the font bytes instead of copying them, so data must stay alive and
// unmoved for as long as info is used.
struct GlyphAtlas::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;
  float ascent = 0, descent = 0, lineGap = 0;
  std::unordered_map<uint32_t, GlyphInfo> glyphs;
  // Pair -> advance, filled on demand into fixed slots (a pair that finds its
  // slot taken asks the font again): text that changes every frame or second
  // never allocates for it.
  struct KernSlot {
    uint64_t pair = 0;  // 0: empty (a pair never has a zero code point)
    float advance = 0;
  };
  static constexpr size_t KERN_SLOTS = 1024;
  // Mutable because the const Kerning fills it.
  mutable std::array<KernSlot, KERN_SLOTS> kerning{};
};

const std::vector<std::pair<uint32_t, uint32_t>>& GlyphAtlas::Ranges() {
  static const std::vector<std::pair<uint32_t, uint32_t>> ranges{
      {0x20, 0x7E}, {0xA0, 0xFF}, {0x100, 0x17F}, {0x400, 0x45F}, {0x2000, 0x206F}, {0x20A0, 0x20BF}, {0xFFFD, 0xFFFD}};
  return ranges;
}

GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::Build(std::vector<unsigned char> regular, std::vector<unsigned char> bold, std::string* error,
                       std::vector<unsigned char> display, float bakeSize) {
  bakeSize = std::clamp(bakeSize, 8.0f, MAX_BAKE_SIZE);
  // Leaves nothing half built: faces set up before the failure are dropped too, so lookups return
  // null and metrics return 0.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    _ready = false;
    _image = {};
    for (auto& f : _faces) f.reset();
    return false;
  };
  // The copies are made before the loop moves the buffers out, bold first: with both empty,
  // display ends up with the regular face as well.
  if (bold.empty()) bold = regular;
  if (display.empty()) display = bold;
  std::vector<unsigned char>* data[FACES] = {&regular, &bold, &display};
  for (int f = 0; f < FACES; ++f) {
    auto face = std::make_unique<Face>();
    face->data = std::move(*data[f]);
    const char* which = f == 0 ? "regular" : f == 1 ? "bold" : "display";
    if (face->data.empty()) return fail(std::string("the ") + which + " font is empty");
    // Index 0 is the first font of a collection, or the font itself in a plain file; a negative
    // offset means the data is not a font stb knows.
    int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset))
      return fail(std::string("the ") + which + " font is not a TrueType font");
    // Scales font units so that ascent minus descent spans bakeSize. With 1900 and -500 units at
    // 48 pixels the scale is 0.02, giving an ascent of 38 and a descent of -10.
    face->scale = stbtt_ScaleForPixelHeight(&face->info, bakeSize);
    int a, d, g;
    stbtt_GetFontVMetrics(&face->info, &a, &d, &g);
    face->ascent = a * face->scale;
    face->descent = d * face->scale;
    face->lineGap = g * face->scale;
    _faces[f] = std::move(face);
  }

  // Start small and grow: the set of glyphs is fixed, only the size varies.
  const std::pair<int, int> sizes[] = {{1024, 1024}, {2048, 1024}, {2048, 2048}, {4096, 2048}, {4096, 4096}};
  for (auto [w, h] : sizes) {
    std::vector<unsigned char> pixels;
    std::string why;
    int rows = 0;
    if (!Pack(w, h, bakeSize, pixels, rows, true, why)) {
      // A message means packing could not start, which a larger image is not expected to cure; an
      // empty one means too little room, so the next size is tried.
      if (!why.empty()) return fail(why);
      continue;
    }
    _image.width = w;
    _image.height = rows;
    // The uncut height is kept because ImageWithPixels has to repeat the packing with the same
    // room.
    _packHeight = h;
    _image.channels = 1;
    _image.pixels = std::move(pixels);
    _image.version++;
    _bakeSize = bakeSize;
    _ready = true;
    return true;
  }
  return fail("the glyphs do not fit into a 4096x4096 atlas");
}

bool GlyphAtlas::Pack(int w, int h, float bakeSize, std::vector<unsigned char>& pixels, int& rows, bool setGlyphs,
                      std::string& error) {
  // Only the code points a face has are packed: stb reports a failed pack for
  // the empty rectangles of missing ones.
  std::vector<int> codepoints[FACES];
  // Glyph index 0 is the font's missing-glyph entry. The order of this list matters: packed[f][i]
  // below belongs to codepoints[f][i].
  for (int f = 0; f < FACES; ++f)
    for (auto [first, last] : Ranges())
      for (uint32_t cp = first; cp <= last; ++cp)
        if (stbtt_FindGlyphIndex(&_faces[f]->info, static_cast<int>(cp)) != 0)
          codepoints[f].push_back(static_cast<int>(cp));

  pixels.assign(static_cast<size_t>(w) * h, 0);
  stbtt_pack_context pc;
  // Stride 0 means rows lie tightly one after another; 2 is the padding between glyphs, which
  // keeps neighbours from bleeding in when the texture is filtered.
  if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 2, nullptr)) {
    error = "cannot start packing the font atlas";
    return false;
  }
  bool ok = true;
  std::vector<stbtt_packedchar> packed[FACES];
  for (int f = 0; f < FACES && ok; ++f) {
    packed[f].resize(codepoints[f].size());
    stbtt_pack_range range{};
    // A positive size is a pixel height by the same rule as stbtt_ScaleForPixelHeight, so the
    // glyphs and the face's metrics share one scale.
    range.font_size = bakeSize;
    range.array_of_unicode_codepoints = codepoints[f].data();
    range.num_chars = static_cast<int>(codepoints[f].size());
    range.chardata_for_range = packed[f].data();
    ok = stbtt_PackFontRanges(&pc, _faces[f]->data.data(), 0, &range, 1) != 0;
  }
  stbtt_PackEnd(&pc);
  // Error stays empty here, which Build reads as "try a larger image".
  if (!ok) return false;
  // The packer fills from the top: the empty rows under the lowest glyph
  // (a third of the image or more for the game's letters) need not be kept.
  rows = 0;
  for (int f = 0; f < FACES; ++f)
    for (const stbtt_packedchar& p : packed[f]) rows = std::max(rows, static_cast<int>(p.y1));
  // If the lowest glyph ends at row 700 of 1024, 702 rows are kept.
  rows = std::clamp(rows + 2, 1, h);  // and the packing's padding below it
  // Each row is w bytes, so cutting the tail leaves the rows above in place.
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(rows));
  pixels.shrink_to_fit();
  // A redraw stops here, so glyph pointers handed out earlier stay valid.
  if (!setGlyphs) return true;

  for (int f = 0; f < FACES; ++f) {
    Face& face = *_faces[f];
    face.glyphs.clear();
    for (size_t i = 0; i < packed[f].size(); ++i) {
      const stbtt_packedchar& p = packed[f][i];
      GlyphInfo g;
      g.x0 = p.xoff;
      g.x1 = p.xoff2;
      // Flipping the axis also swaps the ends: yoff -30 and yoff2 2 become y1 30 and y0 -2, a
      // glyph reaching 2 below the baseline.
      g.y0 = -p.yoff2;  // stb counts y downwards
      g.y1 = -p.yoff;
      g.u0 = p.x0 / static_cast<float>(w);
      g.u1 = p.x1 / static_cast<float>(w);
      // Divided by the cut height, since that is the height of the image handed out: y 351 of 702
      // rows is 0.5, whatever h was.
      g.v0 = p.y0 / static_cast<float>(rows);
      g.v1 = p.y1 / static_cast<float>(rows);
      g.advance = p.xadvance;
      face.glyphs[static_cast<uint32_t>(codepoints[f][i])] = g;
    }
  }
  return true;
}

void GlyphAtlas::ReleasePixels() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  if (_ready) std::vector<uint8_t>().swap(_image.pixels);
}

const UiImage& GlyphAtlas::ImageWithPixels() {
  if (_ready && _image.pixels.empty()) {
    // The same faces at the same size and atlas size pack the same way, so the
    // glyphs (and everything laid out against them) stay as they are.
    std::string why;
    std::vector<unsigned char> pixels;
    int rows = 0;
    // A different row count would put the stored v coordinates on the wrong rows, so such a result
    // is refused and the pixels stay empty. The version is not bumped, as layouts remain valid.
    if (Pack(_image.width, _packHeight, _bakeSize, pixels, rows, false, why) && rows == _image.height)
      _image.pixels = std::move(pixels);
    else
      Log::Error("UI", "the font atlas could not be drawn again" + (why.empty() ? std::string() : " (" + why + ")"));
  }
  return _image;
}

GlyphAtlas& GlyphAtlas::Shared() {
  static GlyphAtlas atlas;
  static bool tried = false;
  if (!tried) {
    // Set before any loading, so a failure is logged once and not repeated by each later call.
    tried = true;
    std::vector<unsigned char> regular, bold, display;
    std::string problem;
    // Without the regular face nothing is built. The other two may fail: their buffers stay empty
    // and Build substitutes another face.
    try {
      regular = Assets::ReadBytes(REGULAR_FONT);
    } catch (const std::exception& e) {
      problem = std::string(REGULAR_FONT) + ": " + e.what();
    }
    if (problem.empty()) {
      try {
        bold = Assets::ReadBytes(BOLD_FONT);
      } catch (const std::exception& e) {
        // Bold text falls back to the regular face.
        Log::Warning("UI", std::string(BOLD_FONT) + ": " + e.what() + "; bold text uses the regular font");
      }
      try {
        display = Assets::ReadBytes(DISPLAY_FONT);
      } catch (const std::exception& e) {
        Log::Warning("UI", std::string(DISPLAY_FONT) + ": " + e.what() + "; titles use the bold font");
      }
      std::string why;
      if (!atlas.Build(std::move(regular), std::move(bold), &why, std::move(display)))
        problem = std::string(REGULAR_FONT) + ": " + why;
    }
    if (!problem.empty()) Log::Error("UI", "no text can be drawn: " + problem);
  }
  return atlas;
}

float GlyphAtlas::BakeSizeFor(float screenHeight) {
  // Written as a negation so that NaN is caught along with zero and negative heights.
  if (!(screenHeight > 0)) return BAKE_SIZE;
  // Text of the largest common size (about 1.3 times the bake) at this screen's scale.
  float want = BAKE_SIZE * screenHeight / REFERENCE_HEIGHT;
  // A height of 1200 wants 53.3 and gets 64; 2160 gets exactly 96; 720 wants 32 and is raised to
  // 48 by the clamp.
  float stepped = std::ceil(want / 16.0f) * 16.0f;
  return std::clamp(stepped, BAKE_SIZE, MAX_BAKE_SIZE);
}

void GlyphAtlas::EnsureSharpFor(float screenHeight) {
  GlyphAtlas& atlas = Shared();
  const float want = BakeSizeFor(screenHeight);
  // The atlas grows but does not shrink: going back to a smaller screen keeps the larger bake.
  if (!atlas._ready || want <= atlas._bakeSize) return;
  // Copies, because Build replaces the faces these bytes belong to while it runs.
  std::vector<unsigned char> regular = atlas._faces[0]->data, bold = atlas._faces[1]->data,
                             display = atlas._faces[2]->data;
  std::string why;
  // Read before Build overwrites it, for the message below.
  const float was = atlas._bakeSize;
  if (!atlas.Build(std::move(regular), std::move(bold), &why, std::move(display), want)) {
    Log::Error("UI", "the font atlas could not be baked at " + std::to_string(static_cast<int>(want)) +
                         " pixels (" + why + "); no text can be drawn");
    return;
  }
  Log::Message("UI", "text baked again at " + std::to_string(static_cast<int>(want)) + " pixels (was " +
                         std::to_string(static_cast<int>(was)) + ") for a screen " +
                         std::to_string(static_cast<int>(screenHeight)) + " pixels high");
}

// The result points into the face's table, so it must not be kept across another Build.
const GlyphInfo* GlyphAtlas::Glyph(FontStyle style, uint32_t cp) const {
  const Face* f = _faces[static_cast<int>(style)].get();
  if (!f) return nullptr;
  auto it = f->glyphs.find(cp);
  return it == f->glyphs.end() ? nullptr : &it->second;
}

float GlyphAtlas::Kerning(FontStyle style, uint32_t left, uint32_t right) const {
  const Face* f = _faces[static_cast<int>(style)].get();
  // Zero code points leave early because a zero pair marks an empty slot.
  if (!f || left == 0 || right == 0) return 0;
  uint64_t key = (static_cast<uint64_t>(left) << 32) | right;
  // For A (65) and V (86) the slot is (65 * 31 + 86) % 1024 = 53. Other pairs can share it, hence
  // the comparison with the full key; the latest pair asked for takes the slot over.
  Face::KernSlot& slot = f->kerning[(left * 31u + right) % Face::KERN_SLOTS];
  if (slot.pair == key) return slot.advance;
  float k = stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(left), static_cast<int>(right)) * f->scale;
  slot = {key, k};
  return k;
}

float GlyphAtlas::ascent(FontStyle s) const {
  const Face* f = _faces[static_cast<int>(s)].get();
  return f ? f->ascent : 0;
}
float GlyphAtlas::descent(FontStyle s) const {
  const Face* f = _faces[static_cast<int>(s)].get();
  return f ? f->descent : 0;
}
float GlyphAtlas::lineGap(FontStyle s) const {
  const Face* f = _faces[static_cast<int>(s)].get();
  return f ? f->lineGap : 0;
}

}  // namespace engine

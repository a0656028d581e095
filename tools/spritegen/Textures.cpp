// Surface textures for the street and the kiosk: worn, dirty and dark, lit
// only by street lamps. Every texture meant to repeat is built from noise with
// whole-number frequencies and from features placed with wrap-around, so its
// edges meet seamlessly.
#include <algorithm>
#include <cmath>

#include "tools/spritegen/Art.h"
#include "tools/spritegen/Noise.h"
#include "tools/spritegen/Shapes.h"

namespace spritegen {
namespace {

// Working colour for the painters. Nothing here clamps the channels, so a highlight may pass 1
// midway through a pixel; alpha is left out and added by Put.
struct Rgb {
  float r, g, b;
};
inline Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }
// Splits 0xRRGGBB into bytes and divides by 255 with no gamma conversion, so 0x40201a becomes
// about 0.251, 0.125, 0.102.
constexpr Rgb Hex(uint32_t v) { return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f}; }

// Writes alpha 1, so a painted pixel is opaque. The colour goes in as it is, which leaves each
// painter to keep its values in range.
void Put(Canvas& c, int x, int y, Rgb v) { c.At(x, y) = {v.r, v.g, v.b, 1}; }

// Offset between two positions on a wrapping axis of length n, in (-n/2, n/2].
float WrapDelta(float a, float b, float n) {
  // fmod keeps the sign of a - b, so d starts inside (-n, n) and one correction is enough. With a
  // = 510, b = 14, n = 512 the difference 496 becomes -16: the short way round crosses the edge.
  float d = std::fmod(a - b, n);
  if (d > n * 0.5f) d -= n;
  if (d <= -n * 0.5f) d += n;
  return d;
}

// A crack: a zig-zag that keeps roughly to its heading, with a width per
// segment, in pixels.
struct Crack {
  // Holds one more entry than widths: segment i runs from pts[i - 1] to pts[i] and uses widths[i -
  // 1].
  std::vector<V2> pts;
  std::vector<float> widths;  // one per segment
};

// Two random turns act on each step: the change to heading is carried forward and bends the whole
// crack, while the jitter in a lasts for one step and makes the zig-zag. Points may leave the
// canvas; DrawCrack wraps them when painting.
Crack CrackPath(Rng& rng, V2 start, float heading, int steps, float stepLen, float width) {
  Crack c{{start}, {}};
  for (int i = 0; i < steps; ++i) {
    heading += rng.Range(-0.2f, 0.2f);
    float a = heading + rng.Range(-0.6f, 0.6f);
    start = start + V2{std::cos(a), std::sin(a)} * stepLen * rng.Range(0.6f, 1.4f);
    c.pts.push_back(start);
    // A parabola over the length: 0.4 of the width at the first segment, full width halfway, and
    // nearly 0.4 again at the end. With 30 steps, i = 0 gives 0.4, i = 15 gives 1 and i = 29 about
    // 0.48.
    float taper = 1 - std::pow(std::fabs(2.0f * i / steps - 1), 2.0f) * 0.6f;
    c.widths.push_back(width * taper * rng.Range(0.6f, 1.3f));
  }
  return c;
}

// Paints a crack into a wrapping mask: 1 in its core, with a faint dusty
// shadow beside it. Each segment only touches the pixels within its reach.
void DrawCrack(Mask& m, const Crack& c) {
  const int w = m.Width(), h = m.Height();
  for (size_t i = 1; i < c.pts.size(); ++i) {
    V2 a = c.pts[i - 1], b = c.pts[i];
    // The shadow fades out at this distance, so it also bounds the pixel box below. A width of 2.6
    // reaches 13.4 pixels.
    float wd = c.widths[i - 1], reach = wd * 4 + 3;
    int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - reach)),
        x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + reach));
    int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - reach)),
        y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + reach));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float d = Segment({x + 0.5f, y + 0.5f}, a, b);
        if (d > reach) continue;
        // The first term is the core with a one-pixel soft edge: for a width of 2 it is 1 up to
        // 0.5 pixels from the line and 0 from 1.5. The second is the shadow, at most 0.3 and gone
        // at reach.
        float v = std::max(Clamp01(wd * 0.5f + 0.5f - d), 0.3f * (1 - Smooth(0.0f, reach, d)));
        // The box may extend past any side of the mask. In C++ the remainder of a negative number
        // is negative, so the width is added and the remainder taken again: x = -3 on 512 gives
        // 509.
        float& px = m.At(((x % w) + w) % w, ((y % h) + h) % h);
        // Taking the larger value keeps shared segment ends and crossings from adding up, and
        // makes the drawing order of cracks irrelevant.
        px = std::max(px, v);
      }
  }
}

// A crack mask (1 in the crack) over a wrapping plane.
Mask Cracks(int w, int h, uint32_t seed, int count, int steps, float stepLen, float width) {
  Mask m(w, h);
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    Crack main = CrackPath(rng, {rng.Range(0, w), rng.Range(0, h)}, rng.Range(0, 2 * PI), steps, stepLen, width);
    for (int b = 0; b < 2; ++b) {  // a couple of short branches
      // Picks any point but the first, so a branch leaves the crack after at least one segment.
      // This needs steps to be at least 1, or the remainder would be taken by zero.
      V2 from = main.pts[1 + rng.Next() % (main.pts.size() - 1)];
      // Branches get a third of the steps by integer division: 30 steps give 10 and 22 give 7.
      // Fewer than 3 steps would give branches with no segments, which draw nothing.
      DrawCrack(m, CrackPath(rng, from, rng.Range(0, 2 * PI), steps / 3, stepLen * 0.8f, width * 0.6f));
    }
    DrawCrack(m, main);
  }
  return m;
}

// ---- Street --------------------------------------------------------------------

Canvas Asphalt() {
  const int N = 512;
  // Each layer adds its own offset to this seed so that its pattern doesn't line up with the
  // others. Reusing an offset for the same kind of noise would make two layers follow each other.
  uint32_t s = SeedOf("asphalt");
  Canvas c(N, N);
  Mask cracks = Cracks(N, N, s + 1, 3, 30, 8, 2.6f);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float u = (x + 0.5f) / N, v = (y + 0.5f) / N;
      float tone = 0.125f + 0.03f * Fbm(u, v, 4, 4, s);
      // 96 cells across 512 pixels make stones a little over 5 pixels wide. The cell id gives the
      // whole stone one shade, up to 0.025 lighter or darker.
      Cell stone = Cellular(u, v, 96, s + 2);
      tone += (Hash01(stone.id) - 0.5f) * 0.05f;
      // The two nearest cell points are equally far away on a border between stones, so f2 - f1
      // falls to 0 there and the full darkening applies.
      tone -= 0.025f * (1 - Smooth(0.0f, 0.12f, stone.f2 - stone.f1));  // binder between the stones
      // One hash serves both the grain and the glints, so a pixel chosen for a glint already has
      // nearly the brightest grain.
      float h = Hash01(Hash(x, y, s + 3));
      tone += (h - 0.5f) * 0.05f + 0.03f * Fbm(u, v, 128, 2, s + 4);
      if (h > 0.992f) tone += 0.1f;  // a glint of quartz
      float oil = Smooth(0.25f, 0.55f, Fbm(u, v, 3, 4, s + 5));
      tone = Lerp(tone, tone * 0.62f, oil);
      tone *= 1 - 0.65f * cracks.At(x, y);
      // The subtractions above and the oil and crack factors can push the tone very low; this
      // floor keeps cracks from going fully black.
      tone = std::max(tone, 0.02f);
      Put(c, x, y, Rgb{tone, tone * 0.99f, tone * 1.02f});
    }
  return c;
}

Canvas Concrete() {
  // SLAB must divide N so that the texture's edges fall on joints. The slab shade may then change
  // abruptly across the wrap, as it does at the joint in the middle.
  const int N = 512, SLAB = 256;
  uint32_t s = SeedOf("concrete");
  Canvas c(N, N);
  Mask cracks = Cracks(N, N, s + 1, 2, 22, 7, 1.8f);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float u = (x + 0.5f) / N, v = (y + 0.5f) / N;
      int sx = x / SLAB, sy = y / SLAB;
      uint32_t slab = Hash(sx, sy, s);
      // Distance to the nearest joint, in pixels (joints sit on the texture's edges and middle).
      float jx = std::min(x % SLAB + 0.5f, SLAB - x % SLAB - 0.5f);
      // Adding half a pixel measures from pixel centres, so both pixels next to a joint get 0.5:
      // remainder 0 gives min(0.5, 255.5) and remainder 255 gives min(255.5, 0.5).
      float jy = std::min(y % SLAB + 0.5f, SLAB - y % SLAB - 0.5f);
      // The noise is added to the distance itself, so the joint and the grime, both computed from
      // it below, wander together.
      float joint = std::min(jx, jy) + 2.0f * Fbm(u, v, 32, 2, s + 2);  // chipped edges
      float tone = 0.4f * (0.94f + 0.1f * Hash01(slab));
      tone *= 1 + 0.08f * Fbm(u, v, 8, 5, s + 3);
      Cell agg = Cellular(u, v, 160, s + 4);
      // The shade of each piece of aggregate fades out near its cell border, which avoids hard
      // outlines between neighbours.
      tone *= 1 + (Hash01(agg.id) - 0.5f) * 0.1f * Smooth(0.05f, 0.25f, agg.f2 - agg.f1);
      float h = Hash01(Hash(x, y, s + 5));
      tone *= 0.96f + 0.08f * h;
      if (h < 0.004f) tone *= 0.45f;  // pits
      float stain = Smooth(0.2f, 0.6f, Fbm(u, v, 4, 4, s + 6));
      tone *= 1 - 0.3f * stain;
      float edge = Smooth(2.5f, 5.0f, joint);                      // the joint itself
      float grime = 1 - 0.25f * (1 - Smooth(3.0f, 14.0f, joint));  // dirt gathers beside it
      // In the joint both factors apply, 0.28 times 0.75, leaving about a fifth of the tone. The
      // joint ends 5 pixels out and the grime 14 pixels out.
      tone *= Lerp(0.28f, 1.0f, edge) * grime;
      tone *= 1 - 0.6f * cracks.At(x, y);
      Rgb col = Rgb{tone * 1.0f, tone * 0.98f, tone * 0.94f};
      Put(c, x, y, col);
    }
  return c;
}

Canvas BrickDark() {
  // N holds four whole bricks and eight rows. The row count must stay even, or two rows with the
  // same shift would meet at the wrap.
  const int N = 256, ROW = 32, LEN = 64, MORTAR = 4;
  uint32_t s = SeedOf("brick_dark");
  Canvas c(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float u = (x + 0.5f) / N, v = (y + 0.5f) / N;
      int row = y / ROW;
      int shift = (row % 2) * (LEN / 2);
      // Wrapping before the division gives one index to the brick cut by the texture's edge: in an
      // odd row x = 255 becomes 31 and x = 0 becomes 32, both in brick 0, so the two halves share
      // their colour.
      int bx = ((x + shift) % N) / LEN;
      uint32_t brick = Hash(bx, row, s);
      float lx = static_cast<float>((x + shift) % LEN) + 0.5f, ly = static_cast<float>(y % ROW) + 0.5f;
      // Signed distance to the nearest edge of the brick face, negative in the mortar. Each brick
      // gives up half the mortar width on every side, so two neighbours make a 4-pixel joint.
      float inside =
          std::min({lx - MORTAR * 0.5f, LEN - MORTAR * 0.5f - lx, ly - MORTAR * 0.5f, ROW - MORTAR * 0.5f - ly});
      inside += 1.5f * Fbm(u, v, 32, 2, s + 1);  // worn, rounded edges
      float b = Smooth(0.0f, 1.5f, inside);
      Rgb brickCol = Mix(Hex(0x40201a), Hex(0x2a1612), Hash01(brick));
      // Hashing the brick a second time makes the choice of blackened bricks independent of the
      // colour mix, which used the first hash.
      if (Hash01(Hash(brick)) < 0.15f) brickCol = brickCol * 0.6f;  // fire-blackened
      brickCol = brickCol * (1 + 0.22f * Fbm(u, v, 16, 4, s + 2));
      brickCol = brickCol * (0.9f + 0.15f * Hash01(Hash(x, y, s + 3)));
      brickCol = brickCol * (1 - 0.25f * (1 - Smooth(0.0f, 5.0f, ly - MORTAR * 0.5f)));  // shade under the brick above
      Rgb mortar = Hex(0x1f1d1b) * (0.85f + 0.3f * Hash01(Hash(x, y, s + 4)));
      Rgb col = Mix(mortar, brickCol, b);
      // Applied after brick and mortar are mixed, so the soot clouds cross the joints unbroken.
      col = col * (0.7f + 0.3f * Smooth(-0.4f, 0.4f, Fbm(u, v, 2, 3, s + 5)));  // soot
      Put(c, x, y, col);
    }
  return c;
}

Canvas WindowLit() {
  const int W = 256, H = 256;
  uint32_t s = SeedOf("window_lit");
  Canvas c(W, H);
  // The painting goes from back to front: wall, frame, sill, glass. The glass ends at y = 226 and
  // the sill starts below y = 234, so the sill covers only frame and wall.
  const float fx0 = 22, fx1 = W - 22, fy0 = 18, fy1 = H - 30;  // the glass inside the frame
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float u = px / W, v = py / H;
      // Wall around the frame, the frame, the sill.
      Rgb wall = Hex(0x1a1513) * (0.85f + 0.3f * Hash01(Hash(x, y, s)));
      float inFrame = std::min({px - 10, W - 10 - px, py - 8, H - 18 - py});
      // Positive inside the glass, as the distance in pixels to its nearest edge; the last mix in
      // this block uses it for a one-pixel soft border.
      float inGlass = std::min({px - fx0, fx1 - px, py - fy0, fy1 - py});
      Rgb col = wall;
      if (inFrame > 0) col = Hex(0x2b2420) * (0.9f + 0.2f * Fbm(u, v, 16, 2, s + 1));
      if (py > H - 22 && py < H - 12 && px > 4 && px < W - 4) col = Hex(0x3a3531);  // sill
      if (inGlass > 0) {
        // Room light: a warm lamp above the middle, falling off downwards.
        float lamp = std::exp(-(std::pow((u - 0.5f) / 0.45f, 2.0f) + std::pow((v - 0.3f) / 0.6f, 2.0f)));
        Rgb room = Hex(0xffc477) * (0.55f + 0.45f * lamp);
        // Curtains drawn almost shut from both sides, lit from behind.
        float cx = (px - fx0) / (fx1 - fx0);
        float gap = 0.4f + 0.03f * std::sin(v * 3.0f);
        // The edges are fractions of the glass width and spread apart downwards: the opening is
        // 0.14 + 0.09 * v wide, about 39 of the 212 pixels halfway down.
        float leftEdge = gap - 0.08f - 0.05f * v, rightEdge = gap + 0.06f + 0.04f * v;
        float gapPx = std::min(cx - leftEdge, rightEdge - cx) * (fx1 - fx0);
        // The bounds run from high to low, so the result is 1 under the cloth, where gapPx is
        // negative, and 0 in the opening, with a soft edge 1.4 pixels wide.
        float curtain = Smooth(0.7f, -0.7f, gapPx);
        // 38 radians across the glass make about six folds; the inner sine sways them sideways
        // with height.
        float fold = 0.5f + 0.5f * std::sin(cx * 38.0f + 2.0f * std::sin(v * 4.0f));
        float hem = 1 - 0.3f * Smooth(0.9f, 0.97f, v);
        Rgb cloth = Hex(0xc27a45) * (0.4f + 0.3f * fold) * (0.7f + 0.3f * lamp) * hem;
        room = Mix(room * 1.05f, cloth, curtain);
        // Grimy glass and the cross of the frame's bars.
        room = room * (0.9f + 0.1f * Fbm(u, v, 8, 3, s + 2));
        float bars = std::min(std::fabs(py - (fy0 + (fy1 - fy0) * 0.32f)) - 3, std::fabs(px - W * 0.5f) - 3);
        // Below the crossbar the distance is taken again without the upright, so the upright
        // divides only the upper part of the window. Subtracting 3 makes each bar 6 pixels thick.
        if (py > fy0 + (fy1 - fy0) * 0.32f) bars = std::fabs(py - (fy0 + (fy1 - fy0) * 0.32f)) - 3;
        room = Mix(Hex(0x2b2420), room, Smooth(-0.5f, 0.5f, bars));
        col = Mix(col, room, Smooth(0.0f, 1.0f, inGlass));
      }
      Put(c, x, y, col);
    }
  return c;
}

// ---- Kiosk -----------------------------------------------------------------------

Canvas Tiles() {
  // Four tiles a side. The count must stay even for the chequered pattern to carry on across the
  // wrap.
  const int N = 512, TILE = 128;
  uint32_t s = SeedOf("tiles");
  Canvas c(N, N);
  Mask cracks(N, N);
  {  // one cracked tile
    Rng rng(s + 9);
    // Starts near the top left corner of tile (2, 1) and heads down to the right. Its nominal
    // length of 16 * 7 = 112 pixels suits a 128-pixel tile, but nothing clips it there, so a
    // longer path could enter a neighbour.
    DrawCrack(cracks, CrackPath(rng, {TILE * 2.2f, TILE * 1.1f}, 0.7f, 16, 7, 1.6f));
  }
  // Shoe scuffs: short dark arcs.
  Rng rng(s + 3);
  // The angles are in degrees. a1 lies 12 to 35 beyond a0 and is not wrapped, so it can pass 360.
  struct Scuff {
    V2 c;
    float r, a0, a1;
  };
  std::vector<Scuff> scuffs;
  for (int i = 0; i < 14; ++i) {
    float a0 = rng.Range(0, 360);
    scuffs.push_back({{rng.Range(0, N), rng.Range(0, N)}, rng.Range(30, 80), a0, a0 + rng.Range(12, 35)});
  }
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float u = (x + 0.5f) / N, v = (y + 0.5f) / N;
      int tx = x / TILE, ty = y / TILE;
      uint32_t tile = Hash(tx, ty, s);
      float lx = x % TILE + 0.5f, ly = y % TILE + 0.5f;
      float edge = std::min({lx, TILE - lx, ly, TILE - ly});
      bool dark = (tx + ty) % 2 == 1;
      Rgb col = dark ? Hex(0x523529) : Hex(0x8a8272);
      col = col * (0.93f + 0.1f * Hash01(tile));
      col = col * (1 + 0.05f * Fbm(u, v, 16, 3, s + 1));
      col = col * (0.97f + 0.05f * Hash01(Hash(x, y, s + 2)));
      // Glazed bevel: lit from the top left.
      float bevel = 1 - Smooth(2.0f, 6.0f, edge);
      // The tile's two diagonals cut it into four triangles: left and top get 1, right and bottom
      // -1. At lx = 3, ly = 60 the bevel is lightened; at lx = 125, ly = 60 it is darkened.
      float side = (lx < ly ? (lx < TILE - ly ? 1.0f : -1.0f) : (ly < TILE - lx ? 1.0f : -1.0f));
      col = col * (1 + 0.08f * bevel * side);
      // Grime in the grout and worked into the tiles around it, heavier in patches.
      float dirt = Smooth(-0.3f, 0.5f, Fbm(u, v, 4, 5, s + 4));
      col = col * (1 - 0.35f * dirt * (1 - Smooth(2.0f, 18.0f, edge)));
      col = Mix(col, Hex(0x3b3022) * (0.8f + 0.4f * dirt), 0.35f * dirt);
      float mud = Smooth(0.2f, 0.6f, Fbm(u, v, 6, 4, s + 5));
      col = Mix(col, Hex(0x2e261c), 0.45f * mud);
      float scuff = 0;
      for (const Scuff& k : scuffs) {
        // The offset to the nearest repeat of the centre lets a scuff continue over the texture's
        // edge. That holds while the radius, at most 80 here, stays well under N / 2.
        V2 d{WrapDelta(x + 0.5f, k.c.x, N), WrapDelta(y + 0.5f, k.c.y, N)};
        float ds = Arc(d, {}, k.r, k.a0, k.a1, 1.0f);
        scuff = std::max(scuff, 0.16f * (1 - Smooth(0.0f, 4.0f, ds)));
      }
      col = col * (1 - scuff);
      col = col * (1 - 0.7f * cracks.At(x, y));
      // Is 1 on the tile and 0 in the joint. Mixing the grout in last lets it cover the crack,
      // scuffs and dirt that were painted across it.
      float grout = Smooth(1.2f, 2.4f, edge + 0.6f * Fbm(u, v, 64, 2, s + 6));
      Rgb groutCol = Hex(0x211c17) * (0.8f + 0.4f * Hash01(Hash(x, y, s + 7)));
      col = Mix(groutCol, col, grout);
      Put(c, x, y, col);
    }
  return c;
}

Canvas MetalPanel() {
  // RIVETS is the spacing in pixels, not a count: 512 / 32 gives 16 rivets. Both it and RIB must
  // divide N for the pattern to repeat.
  const int N = 512, RIB = 64, RIVETS = 32;
  uint32_t s = SeedOf("metal_panel");
  Canvas c(N, N);
  // Rivets along the sheet's seam at the top (which wraps to the bottom).
  struct Rivet {
    V2 p;
    float streak;  // length of the rust run below it, in pixels
  };
  std::vector<Rivet> rivets;
  Rng rng(s + 1);
  // Rivets stand at x = 16, 48, 80 and so on. About six in ten get a rust run; a streak of 0 marks
  // the others.
  for (int i = 0; i < N / RIVETS; ++i)
    rivets.push_back({{i * RIVETS + RIVETS * 0.5f, 14.0f}, rng.Uniform() < 0.6f ? rng.Range(40, 260) : 0});
  // A separate generator, so changing the rivets doesn't move the scratches.
  Rng scratchRng(s + 2);
  std::vector<std::pair<V2, V2>> scratches;
  for (int i = 0; i < 18; ++i) {
    V2 a{scratchRng.Range(0, N), scratchRng.Range(0, N)};
    float ang = scratchRng.Range(-0.4f, 0.4f) + (scratchRng.Uniform() < 0.5f ? 0 : PI / 2);
    scratches.push_back({a, a + V2{std::cos(ang), std::sin(ang)} * scratchRng.Range(10, 60)});
  }
  const Rgb paint = Hex(0x33453f), rust = Hex(0x5e3420), rustDark = Hex(0x33211a), primer = Hex(0x5c5a50);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float px = x + 0.5f, py = y + 0.5f, u = px / N, v = py / N;
      // Corrugation: a rounded square wave, lit from the left.
      float phase = px / RIB * 2 * PI;
      // The third harmonic squares off the wave. The sum runs from -0.65 to 0.65, so light stays
      // between about 0.72 and 1.
      float slope = std::cos(phase) * 0.5f + std::cos(3 * phase) * 0.15f;
      float light = 0.86f + 0.22f * slope;
      Rgb col = paint * (0.92f + 0.12f * Fbm(u, v, 8, 4, s + 3)) * light;
      // Rust: streaks under rivets, patches where the paint has flaked.
      float r = 0;
      const float streaks = 0.5f + 0.5f * Smooth(-0.4f, 0.4f, FbmXY(u, v, 64, 4, 3, s + 4));
      for (const Rivet& k : rivets) {
        // Besides saving work, this keeps Smooth from getting two equal bounds for a rivet with no
        // run.
        if (k.streak <= 0) continue;
        float dx = WrapDelta(px, k.p.x, N), dy = WrapDelta(py, k.p.y, N);
        // Rust runs only downwards. As dy is a wrapped offset it can't exceed 256, so a run ends
        // within half the sheet.
        if (dy < 0) continue;
        float width = 4 + dy * 0.05f;
        float run = std::exp(-dx * dx / (width * width)) * (1 - Smooth(0.0f, k.streak, dy));
        r = std::max(r, run * streaks);
      }
      float flake = Smooth(0.36f, 0.46f, Fbm(u, v, 6, 5, s + 5));
      float grime = Smooth(-0.2f, 0.6f, FbmXY(u, v, 24, 2, 4, s + 6));  // rain-washed dirt runs down
      col = Mix(col, rust * light * (0.8f + 0.4f * Hash01(Hash(x, y, s + 7))), Clamp01(r * 0.9f));
      // Flaked paint: a pale rim of primer round pitted rust.
      float chip = Fbm(u, v, 6, 5, s + 5);
      float rim = Smooth(0.31f, 0.35f, chip) * (1 - flake);
      col = Mix(col, primer * light, rim * 0.45f);
      Rgb pitted = Mix(rustDark, rust, 0.5f + 0.5f * Fbm(u, v, 64, 2, s + 8)) * light;
      col = Mix(col, pitted * (0.8f + 0.4f * Hash01(Hash(x, y, s + 9))), flake);
      col = col * (1 - 0.3f * grime);
      // Bright scratches through the paint.
      for (auto& [a, b] : scratches) {
        // Scratch ends may lie outside the sheet, so the pixel is tested from nine shifted
        // positions and the nearest counts. Without this a scratch would be cut at the edge.
        float d = 1e9f;
        for (int oy = -1; oy <= 1; ++oy)
          for (int ox = -1; ox <= 1; ++ox) d = std::min(d, Segment({px + ox * N, py + oy * N}, a, b));
        // The mix is 0.6 at the centre line and 0 at 1.2 pixels. The last factor removes scratches
        // where the paint has already flaked off.
        if (d < 1.2f) col = Mix(col, Hex(0x7d8078) * light, 0.5f * (1.2f - d) * (1 - flake));
      }
      // The overlap seam and its rivets.
      float seam = std::fabs(WrapDelta(py, 0.0f, N));
      col = col * (1 - 0.55f * (1 - Smooth(1.0f, 3.0f, seam)));
      col = col * (1 + 0.1f * Smooth(3.0f, 4.0f, seam) * (1 - Smooth(4.0f, 7.0f, seam)));
      for (const Rivet& k : rivets) {
        V2 d{WrapDelta(px, k.p.x, N), WrapDelta(py, k.p.y, N)};
        float dist = Len(d);
        // The shadow ring ends 7 pixels out and the head 5, so nothing beyond 8 can change.
        if (dist > 8) continue;
        float dome = Clamp01(5.0f - dist);
        // Lit from the top left: an offset of (-3, -3) gives about 1.37 and (3, 3) about 0.53.
        float shade = 0.95f + 0.5f * Dot(d, V2{-0.7f, -0.7f}) / 5.0f;
        Rgb head = Mix(paint, rust, 0.5f) * shade * 1.1f;
        // The ring is darkened before the head is mixed in, so the head hides the ring's inner
        // part.
        col = col * (1 - 0.4f * Clamp01(1 - std::fabs(dist - 5.5f) / 1.5f));  // the shadow ring
        col = Mix(col, head, dome);
      }
      Put(c, x, y, col);
    }
  return c;
}

Canvas WallPanel() {
  const int N = 512, PANEL = 256;
  uint32_t s = SeedOf("wall_panel");
  Canvas c(N, N);
  Rng rng(s + 1);
  // r is the radius in pixels and k the share of light lost at the centre. Smudges multiply, so
  // overlapping ones get darker.
  struct Smudge {
    V2 p;
    float r, k;
  };
  std::vector<Smudge> smudges;
  for (int i = 0; i < 10; ++i)
    smudges.push_back({{rng.Range(0, N), rng.Range(0, N)}, rng.Range(8, 30), rng.Range(0.05f, 0.15f)});
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float px = x + 0.5f, py = y + 0.5f, u = px / N, v = py / N;
      // Only the column enters the hash, so a panel has one shade over its full height.
      Rgb col = Hex(0xc4bfae) * (0.96f + 0.06f * Hash01(Hash(x / PANEL, 0, s)));
      col = col * (0.985f + 0.03f * Hash01(Hash(x, y, s + 2)));  // the fine texture of the board
      // Yellowed and greasy in clouds, dirt running down in streaks.
      float yellow = Smooth(-0.2f, 0.6f, Fbm(u, v, 3, 5, s + 3));
      col = Mix(col, Hex(0x9c8a5e), 0.35f * yellow);
      float runs = Smooth(0.1f, 0.7f, FbmXY(u, v, 16, 2, 3, s + 4));
      col = col * (1 - 0.08f * runs);
      float blotch = Smooth(0.05f, 0.5f, Fbm(u, v, 6, 5, s + 7));
      col = Mix(col, Hex(0x6f6650), 0.3f * blotch);
      col = col * (0.9f + 0.1f * Smooth(-0.5f, 0.5f, Fbm(u, v, 12, 4, s + 5)));
      for (const Smudge& m : smudges) {
        float d = Len({WrapDelta(px, m.p.x, N), WrapDelta(py, m.p.y, N)});
        col = col * (1 - m.k * (1 - Smooth(0.0f, m.r, d)) * (0.6f + 0.4f * Fbm(u, v, 24, 2, s + 6)));
      }
      // Seams between the panels with dirt packed in, and their screws.
      float sx = std::fabs(WrapDelta(px, 0, PANEL));
      float sy = std::fabs(WrapDelta(py, 0, N));
      float seam = std::min(sx, sy);
      col = col * (1 - 0.6f * (1 - Smooth(0.8f, 2.2f, seam)));
      col = col * (1 - 0.12f * (1 - Smooth(2.0f, 10.0f, seam)));
      col = col * (1 + 0.06f * Smooth(2.2f, 3.0f, sx) * (1 - Smooth(3.0f, 5.0f, sx)));
      // Columns 12 and 244 are wrapped per panel and both sit 12 pixels from a seam. Rows use a
      // plain difference, which works because the outer rows are 14 pixels from the edge and a
      // screw reaches only 6.
      for (float cy : {14.0f, 256.0f, 498.0f})
        for (float cx : {12.0f, 244.0f}) {
          V2 d{WrapDelta(px, cx, PANEL), py - cy};
          float dist = Len(d);
          if (dist > 6) continue;
          Rgb screw = Hex(0x8a8478) * (0.9f + 0.4f * Dot(d, V2{-0.7f, -0.7f}) / 4.0f);
          float slot = std::fabs(d.x - d.y) < 0.9f ? 0.5f : 1.0f;
          // The darkened colour also applies where the coverage is 0, which leaves a shadow ring
          // from 4 to 6 pixels around the head.
          col = Mix(col * 0.7f, screw * slot, Clamp01(4.0f - dist));
        }
      Put(c, x, y, col);
    }
  return c;
}

// ---- Lettered boards -------------------------------------------------------------

Canvas SignShawarma(const Fonts& f) {
  const int W = 1024, H = 128;
  uint32_t s = SeedOf("sign_shawarma");
  // The escapes are the UTF-8 bytes of a middle dot. The space after them matters: a hex escape
  // takes in every hex digit that follows, so the C of COFFEE would otherwise become part of it.
  const std::string text = "SHAWARMA \xC2\xB7 COFFEE \xC2\xB7 COLA";
  const float tracking = 3;
  // The loop below shrinks the size by 1 until the text is at most 940 pixels wide, leaving 42 or
  // more at each side, or until the size reaches 20.
  float px = 84;
  while (px > 20 && f.bold.Measure(text, px, tracking) > W - 84) px -= 1;
  Mask letters(W, H);
  float width = f.bold.Measure(text, px, tracking);
  float x0 = (W - width) * 0.5f, baseline = H * 0.5f + f.bold.CapHeight(px) * 0.5f;
  f.bold.Draw(letters, text, px, x0, baseline, tracking);
  // One tired letter: the second A of the first word glows weaker.
  float dimFrom = x0 + f.bold.Measure("SHAW", px, tracking) + tracking;
  // Both ends are measured from prefixes of the text, at the same size and tracking. If the first
  // word changes, these prefixes must change with it.
  float dimTo = x0 + f.bold.Measure("SHAWA", px, tracking);
  // The blurs work on copies because the sharp letters are still needed for coverage: a wide one
  // for the glow and a tight one for the halo.
  Mask glow = letters;
  glow.Blur(10, false);
  Mask halo = letters;
  halo.Blur(3, false);
  Canvas c(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
      // Worn red enamel, darker and dirtier towards the edges, with the trim line.
      Rgb bg = Hex(0x4a0b08) * (0.85f + 0.25f * Fbm(u, v, 16, 5, s));
      float wear = Smooth(0.25f, 0.5f, FbmXY(u, v, 32, 4, 4, s + 1));
      bg = Mix(bg, Hex(0x2a0f0a), wear * 0.7f);
      float border = std::min({x + 0.5f, W - x - 0.5f, y + 0.5f, H - y - 0.5f});
      bg = bg * (0.55f + 0.45f * Smooth(0.0f, 22.0f, border));
      float trim = Clamp01(1.2f - std::fabs(border - 9.0f));
      // The trim line lies 9 pixels in from the border and disappears where wear is full.
      bg = Mix(bg, Hex(0xb08a5a) * 0.7f, trim * (1 - wear) * 0.8f);
      bg = bg * (0.94f + 0.1f * Hash01(Hash(x, y, s + 2)));
      // Warm lamp-lit letters, flaking in places, glowing into the enamel.
      float dim = (x >= dimFrom && x <= dimTo) ? 0.45f : 1.0f;
      float flake = 1 - 0.55f * Smooth(0.3f, 0.5f, Fbm(u * 2, v, 48, 3, s + 3));
      float cov = letters.At(x, y) * flake;
      Rgb lit = Hex(0xffe2b0) * dim * (0.92f + 0.08f * Fbm(u, v, 64, 2, s + 4));
      Rgb col = Mix(bg, lit, cov);
      // The glow is added rather than mixed, and only where the letter doesn't cover, so the
      // letters themselves aren't brightened. It is dimmed with its letter.
      col = col + Hex(0xff8a3c) * (0.35f * glow.At(x, y) + 0.25f * halo.At(x, y)) * dim * (1 - cov);
      Put(c, x, y, col);
    }
  return c;
}

Canvas MenuBoard(const Fonts& f) {
  const int N = 512, FRAME = 20;
  uint32_t s = SeedOf("menu_board");
  // Prices get a mask of their own because they are tinted differently from the names, title and
  // dots.
  Mask chalk(N, N), warm(N, N);
  const Font& font = f.regular;
  auto centred = [&](Mask& m, const std::string& t, float px, float baseline) {
    font.Draw(m, t, px, (N - font.Measure(t, px, 2)) * 0.5f, baseline, 2);
  };
  centred(chalk, "MENU", 64, 118);
  struct Line {
    const char* name;
    const char* price;
  };
  const Line lines[] = {{"Cola", "50"}, {"Coffee", "50"}, {"Shawarma", "100"}};
  const float left = 58, right = N - 58;
  for (int i = 0; i < 3; ++i) {
    float baseline = 228 + i * 92.0f, px = 50;
    font.Draw(chalk, lines[i].name, px, left, baseline, 1);
    // The price is measured first so that it can end at the right margin; the same width then
    // tells the dots where to stop.
    float pw = font.Measure(lines[i].price, px, 1);
    font.Draw(warm, lines[i].price, px, right - pw, baseline, 1);
    // A dotted leader from the name to the price.
    float from = left + font.Measure(lines[i].name, px, 1) + 14, to = right - pw - 14;
    // A dot every 14 pixels. If name and price leave no room, from is not below to and no dot is
    // drawn.
    for (float dx = from; dx < to; dx += 14)
      for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x) {
          float d = std::hypot(x, y + 0.0f);
          int tx = static_cast<int>(dx) + x, ty = static_cast<int>(baseline) - 5 + y;
          // A dot is solid to 1.6 pixels and gone at 2.6, so the 7 by 7 block holds all of it.
          chalk.Max(tx, ty, Clamp01(2.6f - d) * 0.8f);
        }
  }
  // A wavy underline beneath the title.
  for (int x = 170; x < N - 170; ++x) {
    float yc = 138 + 3 * std::sin(x * 0.05f);
    for (int y = -4; y <= 4; ++y) {
      int ty = static_cast<int>(yc) + y;
      // The distance runs from the pixel's centre to the exact height of the wave, not the rounded
      // one, which keeps the line smooth as it rises and falls.
      chalk.Max(x, ty, Clamp01(2.2f - std::fabs(ty + 0.5f - yc)));
    }
  }
  // Copied once all lettering, dots and the underline are drawn; anything added to chalk later
  // would have no dust.
  Mask dust = chalk;
  dust.Blur(6, false);
  Mask warmDust = warm;
  warmDust.Blur(6, false);
  Canvas c(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float u = (x + 0.5f) / N, v = (y + 0.5f) / N;
      float border = std::min({x + 0.5f, N - x - 0.5f, y + 0.5f, N - y - 0.5f});
      if (border < FRAME) {
        // Dark stained wood, grain running along each side of the frame.
        bool horizontal = std::min(y + 0.5f, N - y - 0.5f) < std::min(x + 0.5f, N - x - 0.5f);
        // Low frequency along the side and high across it stretches the grain lengthwise. The test
        // above switches on the diagonals, so the corners look mitred.
        float grain = horizontal ? FbmXY(u, v, 2, 48, 3, s + 1) : FbmXY(u, v, 48, 2, 3, s + 1);
        Rgb wood = Hex(0x3a2416) * (0.75f + 0.5f * Smooth(-0.5f, 0.5f, grain));
        // The last factor holds the wood at 70% until 16 pixels in, then rises to full at 20,
        // leaving a lighter lip beside the slate.
        wood =
            wood * (0.8f + 0.25f * Smooth(0.0f, 6.0f, border)) * (1 - 0.3f * (1 - Smooth(FRAME - 4.0f, FRAME, border)));
        Put(c, x, y, wood);
        continue;
      }
      // Slate, with the clouds of old wiped-off writing.
      Rgb board = Hex(0x171c19) * (0.9f + 0.15f * Fbm(u, v, 8, 4, s + 2));
      float wiped = Smooth(0.0f, 0.6f, FbmXY(u, v, 6, 3, 4, s + 3));
      board = Mix(board, Hex(0x4b514c), 0.18f * wiped);
      float grain = Hash01(Hash(x, y, s + 4));
      // Chalk: broken by the board's tooth, with a little dust around it.
      float tooth = Smooth(0.15f, 0.65f, grain * 0.6f + 0.4f * (0.5f + 0.5f * Fbm(u, v, 128, 2, s + 5)));
      // The tooth scales coverage between 0.45 and 1, so strokes look grainy but never break up
      // completely.
      float ca = chalk.At(x, y) * (0.45f + 0.55f * tooth), wa = warm.At(x, y) * (0.45f + 0.55f * tooth);
      Rgb col = Mix(board, Hex(0x5e625c), Clamp01(0.35f * dust.At(x, y) + 0.3f * warmDust.At(x, y)));
      col = Mix(col, Hex(0xdad7cc), ca * 0.92f);
      col = Mix(col, Hex(0xe6c98a), wa * 0.92f);
      Put(c, x, y, col);
    }
  return c;
}

}  // namespace

std::vector<Art> TextureArt() {
  // Adapts painters that need no fonts to the same call as the lettered ones. The function pointer
  // is captured by value, so the returned callable stays valid after this function ends. Building
  // the list paints nothing; a canvas is made when its entry is called.
  auto plain = [](Canvas (*f)()) { return [f](const Fonts&) { return f(); }; };
  return {
      {"textures/sign_shawarma.png", 3, SignShawarma},    {"textures/menu_board.png", 3, MenuBoard},
      {"textures/asphalt.png", 3, plain(Asphalt)},        {"textures/tiles.png", 3, plain(Tiles)},
      {"textures/metal_panel.png", 3, plain(MetalPanel)}, {"textures/wall_panel.png", 3, plain(WallPanel)},
      {"textures/concrete.png", 3, plain(Concrete)},      {"textures/brick_dark.png", 3, plain(BrickDark)},
      {"textures/window_lit.png", 3, plain(WindowLit)},
  };
}

}  // namespace spritegen

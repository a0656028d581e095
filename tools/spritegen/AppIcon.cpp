// The game's desktop icon: a lone street kiosk at night, its serving window
// lit amber under a half-drawn shutter, and two red eyes in the dark beside
// it. Drawn in colour (unlike the interface sprites), on a rounded square.
#include <algorithm>
#include <cmath>

#include "tools/spritegen/Art.h"
#include "tools/spritegen/Noise.h"
#include "tools/spritegen/Shapes.h"

namespace spritegen {
namespace {

constexpr int SIZE = 256;

Rgba Over(Rgba under, Rgba c, float coverage) {
  float a = Clamp01(coverage) * c.a;
  float outA = a + under.a * (1 - a);
  if (outA <= 0) return {0, 0, 0, 0};
  auto mix = [&](float top, float bottom) { return (top * a + bottom * under.a * (1 - a)) / outA; };
  return {mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), outA};
}

Canvas DrawAppIcon() {
  Canvas c(SIZE, SIZE, {0, 0, 0, 0});
  const float unit = SIZE * 0.5f, soft = 1.2f;
  auto cover = [&](float d) { return Clamp01(0.5f - d * unit / soft); };
  const uint32_t seed = SeedOf("app_icon");
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) {
      V2 p{(x + 0.5f - unit) / unit, (unit - y - 0.5f) / unit};
      Rgba px{0, 0, 0, 0};
      // Night sky to wet asphalt, with a faint grain.
      float n = Fbm((x + 0.5f) / SIZE, (y + 0.5f) / SIZE, 4, 4, seed);
      float t = Clamp01((p.y + 1) * 0.5f);
      Rgba sky{Lerp(0.03f, 0.07f, t) + 0.02f * n, Lerp(0.03f, 0.06f, t) + 0.02f * n, Lerp(0.05f, 0.12f, t) + 0.03f * n, 1};
      px = Over(px, sky, cover(Box(p, {0, 0}, {0.94f, 0.94f}, 0.22f)));
      // The glow the window throws on the ground.
      float glow = std::exp(-Len(V2{(p.x + 0.12f) * 1.1f, (p.y + 0.62f) * 3.2f}) * 2.2f);
      px = Over(px, {1.0f, 0.62f, 0.22f, 1}, glow * 0.55f * cover(Box(p, {0, 0}, {0.94f, 0.94f}, 0.22f)));
      // The kiosk: a box with a roof overhang.
      px = Over(px, {0.16f, 0.17f, 0.2f, 1}, cover(Box(p, {-0.12f, -0.12f}, {0.52f, 0.5f}, 0.03f)));
      px = Over(px, {0.24f, 0.09f, 0.08f, 1}, cover(Box(p, {-0.12f, 0.42f}, {0.62f, 0.08f}, 0.03f)));
      // The lit window and the shutter halfway down over it.
      float window = Box(p, {-0.12f, -0.08f}, {0.38f, 0.26f}, 0.02f);
      px = Over(px, {1.0f, 0.74f, 0.34f, 1}, cover(window));
      float shutter = Intersect(window, Box(p, {-0.12f, 0.09f}, {0.4f, 0.09f}));
      px = Over(px, {0.36f, 0.37f, 0.4f, 1}, cover(shutter));
      for (int slat = 0; slat < 4; ++slat)
        px = Over(px, {0.2f, 0.2f, 0.23f, 1}, cover(Intersect(shutter, Box(p, {-0.12f, 0.02f + slat * 0.045f}, {0.4f, 0.006f}))));
      // A figure at the counter, only a silhouette against the light.
      float head = Circle(p, {-0.2f, 0.0f}, 0.07f);
      float body = Box(p, {-0.2f, -0.24f}, {0.12f, 0.16f}, 0.08f);
      px = Over(px, {0.05f, 0.04f, 0.05f, 1}, cover(Intersect(Union(head, body), window)));
      // Two red eyes in the dark to the right.
      for (float ex : {0.6f, 0.7f}) {
        float e = Ellipse(p, {ex, -0.3f}, {0.035f, 0.022f});
        px = Over(px, {1.0f, 0.08f, 0.05f, 1}, cover(e));
        px = Over(px, {0.9f, 0.05f, 0.03f, 1}, std::exp(-Len(p - V2{ex, -0.3f}) * 18) * 0.6f);
      }
      c.At(x, y) = px;
    }
  return c;
}

}  // namespace

std::vector<Art> IconArt() {
  return {{"icons/last-order.png", 4, [](const Fonts&) { return DrawAppIcon(); }}};
}

}  // namespace spritegen

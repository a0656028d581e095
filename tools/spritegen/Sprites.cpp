// Interface sprites. Everything is white on transparency so that an image's
// colour tints it (bone-white icons over translucent dark discs in the scene
// data); only the alpha, and the handle's shading, carry the drawing. Icons
// share one space: origin at the centre, y up, 1 = half the image.
#include <algorithm>
#include <cmath>

#include "tools/spritegen/Art.h"
#include "tools/spritegen/Noise.h"
#include "tools/spritegen/Shapes.h"

namespace spritegen {
namespace {

// Square icons of this size have 64 pixels to a unit, so a half-width of 0.016 is about one pixel.
constexpr int ICON = 128;
// Edge width in pixels: soft, never blurry.
constexpr float SOFT = 1.4f;

// Draws on one canvas by running a function of position over its pixels. Fill and Erase turn a
// signed distance into coverage and change alpha alone, while ForEach hands out the whole pixel.
// Calls act in order: an Erase cuts just what was laid before it, and a later Fill can paint
// inside the cut. Worn belongs last, since it marks whatever is on the canvas at that moment.
class Painter {
 public:
  // The shorter side spans -1 to 1, so shapes keep their proportions; a 256 by 128 canvas reaches
  // from -2 to 2 across.
  Painter(int w, int h) : canvas(w, h, {1, 1, 1, 0}), unit(std::min(w, h) * 0.5f) {}

  // Samples pixel centres and flips y, as rows run downward. On a 128-pixel icon, pixel (0, 0)
  // lands at about (-0.992, 0.992).
  V2 At(int x, int y) const {
    return {(x + 0.5f - canvas.Width() * 0.5f) / unit, (canvas.Height() * 0.5f - y - 0.5f) / unit};
  }
  // Multiplying by unit turns the distance into pixels. The outline itself gets 0.5, and with the
  // default softness coverage reaches 1 at 0.7 pixels inside and 0 at 0.7 outside.
  float Coverage(float d, float soft = SOFT) const { return Clamp01(0.5f - d * unit / soft); }

  // White laid over what is there, `alpha` strong.
  template <class F>
  Painter& Fill(F&& sdf, float alpha = 1, float soft = SOFT) {
    ForEach([&](Rgba& px, V2 p) {
      float c = Coverage(sdf(p), soft) * alpha;
      // Covers a share of what is still transparent, so alpha cannot pass 1: 0.6 laid over 0.5
      // gives 0.5 + 0.6 * 0.5 = 0.8.
      px.a += c * (1 - px.a);
    });
    return *this;
  }
  // Cuts the shape out of what is there; `amount` < 1 leaves it faint.
  template <class F>
  Painter& Erase(F&& sdf, float amount = 1, float soft = SOFT) {
    ForEach([&](Rgba& px, V2 p) { px.a *= 1 - Coverage(sdf(p), soft) * amount; });
    return *this;
  }
  template <class F>
  void ForEach(F&& f) {
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) f(canvas.At(x, y), At(x, y));
  }

  // Worn print: a faint mottling of the alpha, so icons read as old decals
  // rather than clean vector art.
  Canvas Worn(const char* name, float strength = 0.2f) {
    // The name seeds the pattern, so an icon wears the same way on every run, and renaming it
    // changes the wear.
    uint32_t seed = SeedOf(name);
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) {
        float u = (x + 0.5f) / canvas.Width(), v = (y + 0.5f) / canvas.Height();
        float n = Fbm(u, v, 5, 4, seed);
        float speck = Hash01(Hash(x, y, seed));
        // Negative noise leaves the alpha alone, and noise from 0.45 up takes the full strength.
        // With the default 0.2 and the worst speck, alpha falls to about 0.8 * 0.95 = 0.76.
        // Multiplying keeps transparent pixels transparent.
        canvas.At(x, y).a *= (1 - strength * Smooth(0.0f, 0.45f, n)) * (1 - 0.05f * speck);
      }
    return canvas;
  }

  Canvas canvas;
  float unit;
};

// Sine and cosine are swapped from the usual order to suit clock angles: Dir(90) is (1, 0),
// pointing right.
V2 Dir(float degFromUp) {  // clock-style direction: 0 = up, clockwise
  float a = degFromUp * PI / 180.0f;
  return {std::sin(a), std::cos(a)};
}

// ---- Plain shapes -----------------------------------------------------------

Canvas DrawCircle() {
  Painter pt(256, 256);
  // The radius stops 0.015 short of the border, about 2 pixels here, so the soft edge is not
  // clipped.
  pt.Fill([](V2 p) { return Circle(p, {}, 0.985f); });
  return pt.canvas;
}

Canvas DrawRing() {
  Painter pt(256, 256);
  pt.Fill([](V2 p) { return Ring(p, {}, 0.9f, 0.035f); });
  return pt.canvas;
}

Canvas DrawRingThick() {
  Painter pt(256, 256);
  // The band runs from 0.62 to 0.94 of the half-width.
  pt.Fill([](V2 p) { return Ring(p, {}, 0.78f, 0.16f); });
  return pt.canvas;
}

Canvas DrawRoundedRect() {
  Painter pt(256, 128);  // unit = 64 px
  // The same 2-pixel margin on every side; the corner radius of 0.44 is about 28 pixels, which
  // matters if the sprite is stretched in slices.
  pt.Fill([](V2 p) { return Box(p, {}, {1.97f, 0.97f}, 0.44f); });
  return pt.canvas;
}

Canvas DrawCrosshair() {
  Painter pt(64, 64);
  // At this size a unit is 32 pixels, so the ring is about 3 pixels thick. It is laid faintly, and
  // the dot after it at full strength.
  pt.Fill([](V2 p) { return Ring(p, {}, 0.62f, 0.045f); }, 0.35f, 1.2f);
  pt.Fill([](V2 p) { return Circle(p, {}, 0.13f); }, 1.0f, 1.2f);
  return pt.canvas;
}

// Black instead of white, so it darkens whatever lies under it and a tint cannot brighten it.
Canvas DrawVignette() {
  Canvas c(512, 512, {0, 0, 0, 0});
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      float u = (x + 0.5f) / 256.0f - 1, v = (y + 0.5f) / 256.0f - 1;
      float r = std::sqrt(u * u + v * v);
      // The middle stays clear up to radius 0.38. The middle of a side, at radius 1, gets about
      // 0.58, and the corners, just past 1.38, reach the full 0.95.
      c.At(x, y).a = 0.95f * std::pow(Smooth(0.38f, 1.38f, r), 1.25f);
    }
  return c;
}

Canvas DrawJoystickBase() {
  Painter pt(256, 256);
  uint32_t seed = SeedOf("joystick_base");
  pt.ForEach([&](Rgba& px, V2 p) {
    float r = Len(p);
    // A 0.34 disc that thickens toward the rim, plus a narrow bright line centred on radius 0.9.
    float a = 0.34f + 0.42f * Smooth(0.72f, 0.95f, r) + 0.16f * std::exp(-std::pow((r - 0.9f) / 0.03f, 2.0f));
    // Cross-hair ticks on the four axes and a faint inner ring.
    float ticks = 1e9f;
    for (int i = 0; i < 4; ++i)
      ticks = std::min(ticks, Capsule(p, Dir(i * 90.0f) * 0.58f, Dir(i * 90.0f) * 0.72f, 0.02f));
    a += 0.38f * pt.Coverage(ticks);
    a += 0.14f * pt.Coverage(Ring(p, {}, 0.3f, 0.008f));
    // Positions from -1 to 1 are mapped to 0 to 1, the range the noise tiles over; the grain
    // changes alpha by about 8 percent at most.
    a *= 1 + 0.08f * Fbm((p.x + 1) * 0.5f, (p.y + 1) * 0.5f, 6, 3, seed);
    // The disc's edge is applied last, so nothing added above can show outside it.
    px.a = Clamp01(a) * pt.Coverage(r - 0.965f, 2.2f);
  });
  return pt.canvas;
}

Canvas DrawJoystickHandle() {
  Painter pt(ICON, ICON);
  pt.ForEach([&](Rgba& px, V2 p) {
    float r = Len(p);
    // Lit from above left, a shallow dished grip, a slightly brighter rim.
    float s = 0.86f + 0.12f * Dot(p, V2{-0.6f, 0.8f});
    // Darkens a soft ring at radius 0.6, which reads as the lip of the dish.
    s -= 0.09f * std::exp(-std::pow((r - 0.6f) / 0.1f, 2.0f));
    s += 0.06f * Smooth(0.8f, 0.92f, r);
    s = Clamp01(s);
    // The grey goes into the colour channels, so the shading survives when a tint is multiplied
    // in.
    px = {s, s, s, 0.95f * pt.Coverage(r - 0.94f, 1.8f)};
  });
  return pt.canvas;
}

Canvas DrawSpinner() {
  // A ring whose tail fades out behind a round head, for "please wait".
  Painter pt(ICON, ICON);
  pt.ForEach([&](Rgba& px, V2 p) {
    float ang = std::atan2(p.x, p.y) * 180.0f / PI;  // clock-style, 0 = up
    // Runs from 0 just clockwise of the top to almost 1 on returning there. After the power below,
    // the point half a turn round has about a third of full strength.
    float t = std::fmod(ang + 360.0f, 360.0f) / 360.0f;
    float ring = pt.Coverage(Ring(p, {}, 0.66f, 0.075f));
    float head = pt.Coverage(Circle(p, Dir(0) * 0.66f, 0.075f));
    // The maximum lets the solid head cover the seam at the top, where the tail jumps from full to
    // nothing.
    px.a = std::max(ring * std::pow(t, 1.6f), head);
  });
  return pt.canvas;
}

// ---- Icons -------------------------------------------------------------------

Canvas IconHand() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    // Subtracting from the point moves the drawing the other way: the hand shifts right by 0.1 and
    // down by 0.04.
    p = p - V2{0.1f, -0.04f};
    float palm = Box(p, {0.0f, -0.3f}, {0.34f, 0.3f}, 0.17f);
    const float xs[4] = {-0.285f, -0.095f, 0.095f, 0.285f};
    const float tops[4] = {0.38f, 0.6f, 0.64f, 0.48f};
    float fingers = 1e9f;
    // Fingertips sit 1.22 times as far out as the finger bases, so the fingers fan: the outer ones
    // go from 0.285 to about 0.348.
    for (int i = 0; i < 4; ++i)
      fingers = std::min(fingers, Capsule(p, {xs[i], -0.15f}, {xs[i] * 1.22f, tops[i]}, 0.064f));
    float thumb = Capsule(p, {-0.22f, -0.4f}, {-0.62f, -0.04f}, 0.076f);
    // The fillets melt the fingers and thumb into the palm; a plain minimum would leave sharp
    // creases.
    return SmoothUnion(SmoothUnion(palm, fingers, 0.05f), thumb, 0.08f);
  });
  return pt.Worn("icon_hand");
}

Canvas IconUse() {
  Painter pt(ICON, ICON);
  const V2 off{-0.08f, -0.04f};
  // Shared by the fingertip and the ripples, so they stay centred on it if it moves.
  const V2 tip{0, 0.34f};
  // A pointing hand: the index finger up, the others folded beside it.
  pt.Fill([&](V2 p) {
    p = p - off;
    float finger = Capsule(p, {0, -0.3f}, tip, 0.092f);
    float palm = Box(p, {0.14f, -0.5f}, {0.25f, 0.19f}, 0.13f);
    float folded = std::min(
        {Capsule(p, {0.18f, -0.44f}, {0.18f, -0.16f}, 0.078f), Capsule(p, {0.34f, -0.46f}, {0.34f, -0.22f}, 0.074f)});
    float thumb = Capsule(p, {-0.08f, -0.58f}, {-0.2f, -0.34f}, 0.075f);
    return SmoothUnion(SmoothUnion(std::min(finger, folded), palm, 0.04f), thumb, 0.04f);
  });
  // Thin grooves part the fingers again, because their shapes nearly touch and would read as one
  // block.
  pt.Erase([&](V2 p) {
    p = p - off;
    return std::min(Capsule(p, {0.095f, -0.42f}, {0.095f, -0.1f}, 0.012f),
                    Capsule(p, {0.262f, -0.44f}, {0.262f, -0.14f}, 0.012f));
  });
  // The tap's ripples.
  pt.Fill([&](V2 p) { return Arc(p - off, tip, 0.21f, 28, 152, 0.034f); });
  // Angles count from +x, so 36 to 144 is centred on straight up. The outer ripple is fainter, as
  // if dying away.
  pt.Fill([&](V2 p) { return Arc(p - off, tip, 0.35f, 36, 144, 0.034f); }, 0.6f);
  return pt.Worn("icon_use");
}

Canvas IconDrop() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    float shaft = Capsule(p, {0, 0.66f}, {0, 0.0f}, 0.075f);
    // Subtracting from a distance grows the shape by that much and rounds its corners, a trick
    // used for polygons throughout these icons.
    float head = Polygon(p, {{-0.32f, 0.08f}, {0.32f, 0.08f}, {0, -0.3f}}) - 0.035f;
    float line = Capsule(p, {-0.58f, -0.56f}, {0.58f, -0.56f}, 0.065f);
    return std::min({shaft, head, line});
  });
  return pt.Worn("icon_drop");
}

Canvas IconJump() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    float chevron = Polyline(p, {{-0.46f, 0.02f}, {0, 0.48f}, {0.46f, 0.02f}}, 0.1f);
    float line = Capsule(p, {-0.5f, -0.52f}, {0.5f, -0.52f}, 0.065f);
    return std::min(chevron, line);
  });
  // A second Fill because strength is set per call; in the first one this chevron could not be
  // fainter.
  pt.Fill([](V2 p) { return Polyline(p, {{-0.3f, -0.24f}, {0, 0.06f}, {0.3f, -0.24f}}, 0.075f); }, 0.55f);
  return pt.Worn("icon_jump");
}

Canvas IconRun() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    // The two chevrons span -0.48 to 0.38 before the shift, so moving them right by 0.05 centres
    // them.
    p.x -= 0.05f;
    return std::min(Polyline(p, {{-0.48f, 0.46f}, {-0.06f, 0}, {-0.48f, -0.46f}}, 0.1f),
                    Polyline(p, {{-0.04f, 0.46f}, {0.38f, 0}, {-0.04f, -0.46f}}, 0.1f));
  });
  return pt.Worn("icon_run");
}

Canvas IconGear() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    float step = 2 * PI / 8;
    // Snaps the point's angle to the nearest of eight tooth directions. The next line turns the
    // point back by that angle, so one polygon serves all the teeth: a point at 50 degrees snaps
    // to 45 and is tested at 5.
    float a = std::round(std::atan2(p.y, p.x) / step) * step;
    V2 q{p.x * std::cos(a) + p.y * std::sin(a), -p.x * std::sin(a) + p.y * std::cos(a)};
    float tooth = Polygon(q, {{0.4f, -0.16f}, {0.7f, -0.1f}, {0.7f, 0.1f}, {0.4f, 0.16f}}) - 0.025f;
    float body = Circle(p, {}, 0.5f);
    // The hole is cut after the union, so it goes through body and teeth alike.
    return Cut(Union(body, tooth), Circle(p, {}, 0.2f));
  });
  return pt.Worn("icon_gear");
}

Canvas IconCursor() {
  Painter pt(ICON, ICON);
  // The classic pointer, drawn on a 20-step grid from its tip.
  const float px[7][2] = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {9.6f, 19}, {6.6f, 12}, {12, 12}};
  std::vector<V2> pts;
  // Grid y runs downward, hence the subtraction: the tip (0, 0) lands at (-0.39, 0.66) and the
  // tail corner (7, 20) at (0.065, -0.64).
  for (auto& q : px) pts.push_back({-0.39f + q[0] * 0.065f, 0.66f - q[1] * 0.065f});
  pt.Fill([&](V2 p) { return Polygon(p, pts) - 0.02f; });
  return pt.Worn("icon_cursor", 0.12f);
}

Canvas IconEye() {
  Painter pt(ICON, ICON);
  const V2 c{0, -0.08f};
  // The overlap of two unit circles set 0.62 below and above the centre: an almond 0.38 high and
  // about 0.78 wide each way from the middle.
  auto lens = [&](V2 p) { return std::max(Circle(p, c + V2{0, -0.62f}, 1.0f), Circle(p, c + V2{0, 0.62f}, 1.0f)); };
  // Taking the absolute distance turns a solid shape into a line along its outline, here 0.055 to
  // either side.
  pt.Fill([&](V2 p) { return std::fabs(lens(p)) - 0.055f; });
  pt.Fill([&](V2 p) { return Circle(p, c, 0.26f); });
  pt.Erase([&](V2 p) { return Circle(p, c, 0.1f); });
  // A small glint, placed just clear of the pupil so the two holes stay separate.
  pt.Erase([&](V2 p) { return Circle(p, c + V2{0.12f, 0.1f}, 0.045f); });
  // Rays above: the eye that sees in the dark.
  pt.Fill([&](V2 p) {
    float d = 1e9f;
    for (float a : {-40.0f, 0.0f, 40.0f}) d = std::min(d, Capsule(p, c + Dir(a) * 0.54f, c + Dir(a) * 0.72f, 0.04f));
    return d;
  });
  return pt.Worn("icon_eye");
}

Canvas IconCamera() {
  Painter pt(ICON, ICON);
  const V2 pivot{0.05f, 0.22f};
  pt.Fill([&](V2 p) {
    // Tilting the point instead of the shapes lets body and hood be described level. The arm and
    // wall plate use the untilted p and stay upright.
    V2 q = Rotate(p, 18, pivot);
    float body = Box(q, pivot, {0.4f, 0.16f}, 0.07f);
    float hood = Box(q, pivot + V2{-0.44f, 0}, {0.09f, 0.21f}, 0.04f);
    float arm = Capsule(p, {0.3f, 0.1f}, {0.46f, -0.24f}, 0.055f);
    float plate = Box(p, {0.6f, -0.3f}, {0.06f, 0.26f}, 0.03f);
    return std::min({body, hood, arm, plate});
  });
  // A seam along the body and the gap behind the hood.
  pt.Erase([&](V2 p) {
    // Must match the tilt used in the Fill, or the seam would slide off the body.
    V2 q = Rotate(p, 18, pivot);
    return std::min(Capsule(q, pivot + V2{-0.24f, -0.02f}, pivot + V2{0.3f, -0.02f}, 0.018f),
                    Capsule(q, pivot + V2{-0.345f, -0.25f}, pivot + V2{-0.345f, 0.25f}, 0.016f));
  });
  // The recording light on the body.
  pt.Erase([&](V2 p) { return Circle(Rotate(p, 18, pivot), pivot + V2{0.2f, 0.07f}, 0.04f); });
  return pt.Worn("icon_camera");
}

Canvas IconExtinguisher() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    p.x += 0.06f;
    float body = Box(p, {-0.05f, -0.22f}, {0.22f, 0.48f}, 0.2f);
    float neck = Box(p, {-0.05f, 0.32f}, {0.08f, 0.08f}, 0.02f);
    float head = Box(p, {-0.03f, 0.44f}, {0.17f, 0.055f}, 0.03f);
    float lever = Capsule(p, {-0.14f, 0.57f}, {0.26f, 0.64f}, 0.04f);
    float hose = Polyline(p, {{0.12f, 0.44f}, {0.34f, 0.38f}, {0.42f, 0.12f}, {0.42f, -0.16f}}, 0.04f);
    float nozzle = Box(p, {0.42f, -0.26f}, {0.06f, 0.1f}, 0.03f);
    return std::min({body, neck, head, lever, hose, nozzle});
  });
  pt.Erase([](V2 p) {
    // Repeats the Fill's shift so the label outline stays on the body.
    p.x += 0.06f;
    return std::fabs(Box(p, {-0.05f, -0.2f}, {0.13f, 0.17f}, 0.04f)) - 0.018f;
  });
  return pt.Worn("icon_extinguisher");
}

// Samples a sine curve that climbs from y0 to y1 as 17 points for Polyline. freq is in radians per
// unit of height: a rise of 0.28 at 14 covers 3.92 radians, a little over half a cycle.
std::vector<V2> Wave(float x0, float y0, float y1, float amp, float freq, float phase) {
  std::vector<V2> pts;
  for (int i = 0; i <= 16; ++i) {
    float y = y0 + (y1 - y0) * i / 16.0f;
    pts.push_back({x0 + amp * std::sin((y - y0) * freq + phase), y});
  }
  return pts;
}

Canvas IconCup() {
  Painter pt(ICON, ICON);
  // Moves the whole cup. The cup shapes subtract it from the point, while the steam adds it to its
  // coordinates; both lower the drawing by 0.06.
  const float dy = -0.06f;
  pt.Fill([&](V2 p) {
    p.y -= dy;
    float body = Polygon(p, {{-0.33f, 0.26f}, {0.33f, 0.26f}, {0.25f, -0.72f}, {-0.25f, -0.72f}}) - 0.03f;
    float lid = Box(p, {0, 0.33f}, {0.4f, 0.065f}, 0.04f);
    float top = Box(p, {0, 0.43f}, {0.29f, 0.05f}, 0.04f);
    return std::min({body, lid, top});
  });
  pt.Erase([&](V2 p) {
    p.y -= dy;
    // These lines are wider than the cup on purpose; erasing where nothing was drawn has no
    // effect, so they cut cleanly through both sides.
    return std::min({Capsule(p, {-0.5f, 0.25f}, {0.5f, 0.25f}, 0.016f),
                     Capsule(p, {-0.5f, -0.1f}, {0.5f, -0.1f}, 0.018f),
                     Capsule(p, {-0.5f, -0.44f}, {0.5f, -0.44f}, 0.018f)});
  });
  // Built once outside the lambda, which runs for every pixel. Different phases keep the two wisps
  // from looking like copies.
  auto left = Wave(-0.1f, 0.58f + dy, 0.86f + dy, 0.045f, 14, 0);
  auto right = Wave(0.12f, 0.6f + dy, 0.84f + dy, 0.045f, 14, 2.2f);
  pt.Fill([&](V2 p) { return std::min(Polyline(p, left, 0.032f), Polyline(p, right, 0.032f)); }, 0.6f);
  return pt.Worn("icon_cup");
}

Canvas IconCan() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    return std::min(Box(p, {0, -0.05f}, {0.3f, 0.58f}, 0.1f), Box(p, {0, 0.57f}, {0.24f, 0.065f}, 0.04f));
  });
  std::vector<V2> wave;
  for (int i = 0; i <= 24; ++i) {
    // Spans -0.4 to 0.4, past the can's half-width of 0.3, so the band crosses from edge to edge.
    float x = -0.4f + 0.8f * i / 24.0f;
    wave.push_back({x, -0.02f + 0.09f * std::sin(x * 6.0f + 0.6f)});
  }
  pt.Erase([&](V2 p) {
    return std::min({Capsule(p, {-0.4f, 0.48f}, {0.4f, 0.48f}, 0.014f),
                     Capsule(p, {-0.4f, -0.53f}, {0.4f, -0.53f}, 0.014f), Polyline(p, wave, 0.035f),
                     Box(p, {0.07f, 0.585f}, {0.08f, 0.016f}, 0.016f)});
  });
  return pt.Worn("icon_can");
}

Canvas IconWrap() {
  Painter pt(ICON, ICON);
  // A long roll in paper, open at the top where the filling shows.
  auto local = [](V2 p) { return Rotate(p, 30); };
  pt.Fill([&](V2 p) {
    V2 q = local(p);
    float roll = Box(q, {0, -0.1f}, {0.22f, 0.52f}, 0.2f);
    // A sine of the angle ripples the circle into seven shallow lobes, for a lumpy filling.
    float filling = Circle(q, {0, 0.36f}, 0.2f) + 0.02f * std::sin(std::atan2(q.y - 0.36f, q.x) * 7);
    return std::min(roll, filling);
  });
  pt.Erase([&](V2 p) {
    V2 q = local(p);
    float rim = Capsule(q, {-0.3f, 0.3f}, {0.3f, 0.3f}, 0.02f);
    // The partial erase further down repeats this line as a slope of -0.333 through (-0.3, 0.14),
    // so its constants must change along with these ends.
    float paperEdge = Capsule(q, {-0.3f, 0.14f}, {0.3f, -0.06f}, 0.022f);
    float fold = Capsule(q, {0.06f, -0.04f}, {-0.04f, -0.6f}, 0.016f);
    return std::min({rim, paperEdge, fold});
  });
  // The paper is a shade duller than the bread.
  pt.Erase(
      [&](V2 p) {
        V2 q = local(p);
        return Intersect(Box(q, {0, -0.1f}, {0.22f, 0.52f}, 0.2f), -(q.y - 0.04f + (q.x + 0.3f) * 0.333f - 0.1f));
      },
      0.18f);
  return pt.Worn("icon_wrap");
}

Canvas IconMeat() {
  Painter pt(ICON, ICON);
  // The spit is laid first and shows where it sticks out above and below the meat.
  pt.Fill([](V2 p) { return Capsule(p, {0, -0.8f}, {0, 0.8f}, 0.03f); });
  pt.Fill([](V2 p) {
    float cone = Polygon(p, {{-0.4f, 0.5f}, {0.4f, 0.5f}, {0.24f, -0.5f}, {-0.24f, -0.5f}}) - 0.03f;
    // Ripples the sides by about one pixel, repeating every 0.165 of height.
    cone += 0.016f * std::sin(p.y * 38.0f);
    float cap = Box(p, {0, 0.61f}, {0.1f, 0.04f}, 0.02f);
    float plate = Box(p, {0, -0.62f}, {0.32f, 0.035f}, 0.02f);
    return std::min({cone, cap, plate});
  });
  pt.Erase(
      [](V2 p) {
        float d = 1e9f;
        for (int k = 0; k < 5; ++k) {
          // Five slanted cuts at heights from 0.34 down to -0.42, each dropping 0.06 from left to
          // right.
          float y = 0.34f - k * 0.19f;
          d = std::min(d, Capsule(p, {-0.5f, y + 0.03f}, {0.5f, y - 0.03f}, 0.015f));
        }
        // Limits the cuts to heights within 0.5 of the centre, which keeps them off the cap and
        // the plate.
        return std::max(d, std::fabs(p.y) - 0.5f);
      },
      0.85f);
  return pt.Worn("icon_meat");
}

Canvas IconLavash() {
  Painter pt(ICON, ICON);
  // A thin oval flatbread, a little tilted, blistered by the griddle.
  auto edge = [](V2 p) {
    V2 q = Rotate(p, -14);
    // Stretching y makes the oval a circle for the test below; multiplying the result by 0.66
    // brings the distance back to scale across the short side.
    q = V2{q.x, q.y / 0.66f};
    float a = std::atan2(q.y, q.x);
    // Whole multiples of the angle make the wobble meet itself where atan2 jumps from 180 to -180
    // degrees.
    float r = 0.7f + 0.03f * std::sin(3 * a + 1) + 0.02f * std::sin(5 * a + 2) + 0.012f * std::sin(11 * a);
    return (Len(q) - r) * 0.66f;
  };
  pt.Fill(edge);
  // Adding 0.07 moves the line that far inside the outline, so it follows every bump of the edge.
  pt.Erase([&](V2 p) { return std::fabs(edge(p) + 0.07f) - 0.014f; }, 0.45f);
  Rng rng(SeedOf("icon_lavash"));
  std::vector<std::pair<V2, float>> spots;
  for (int i = 0; i < 12; ++i) {
    // The square root spreads the spots evenly over the area; a plain uniform radius would crowd
    // them at the centre. Adding or reordering calls to rng changes the spots that follow.
    float a = rng.Range(0, 2 * PI), r = std::sqrt(rng.Uniform()) * 0.5f;
    // Rotate turns a point by minus its angle, so 14 here gives the centres the same clockwise
    // tilt that -14 gives the outline.
    spots.push_back({Rotate(V2{std::cos(a) * r, std::sin(a) * r * 0.6f}, 14), rng.Range(0.025f, 0.045f)});
  }
  // A 3-pixel edge and low strength make the spots faint and blurred, not punched out.
  pt.Erase(
      [&](V2 p) {
        float d = 1e9f;
        for (auto& [c, r] : spots) d = std::min(d, Ellipse(Rotate(p, 14, c), c, {r * 1.5f, r}));
        return d;
      },
      0.3f, 3.0f);
  return pt.Worn("icon_lavash");
}

Canvas IconSwitch() {
  Painter pt(ICON, ICON);
  // The arc runs 300 degrees from 120 to 420, which is 60 again, and leaves a gap of 60 degrees at
  // the top for the bar.
  pt.Fill([](V2 p) {
    return std::min(Arc(p, {0, -0.06f}, 0.5f, 120, 420, 0.085f), Capsule(p, {0, 0.04f}, {0, 0.62f}, 0.085f));
  });
  return pt.Worn("icon_switch");
}

Canvas IconDoor() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) { return Box(p, {0, 0.08f}, {0.38f, 0.64f}, 0.035f); });
  pt.Erase([](V2 p) {
    // The two panels are cut as outlines, but the last circle is a full hole for the knob.
    return std::min({std::fabs(Box(p, {-0.04f, 0.38f}, {0.2f, 0.2f}, 0.03f)) - 0.02f,
                     std::fabs(Box(p, {-0.04f, -0.24f}, {0.2f, 0.24f}, 0.03f)) - 0.02f,
                     Circle(p, {0.27f, 0.06f}, 0.065f)});
  });
  // Must follow the Erase: the knob is painted back inside its larger hole, leaving a gap of about
  // 2 pixels around it. The threshold is laid here too.
  pt.Fill([](V2 p) {
    return std::min(Circle(p, {0.27f, 0.06f}, 0.036f), Capsule(p, {-0.62f, -0.72f}, {0.62f, -0.72f}, 0.04f));
  });
  return pt.Worn("icon_door");
}

Canvas IconCard() {
  Painter pt(ICON, ICON);
  auto local = [](V2 p) { return Rotate(p, -12); };
  pt.Fill([&](V2 p) { return Box(local(p), {}, {0.64f, 0.41f}, 0.07f); });
  pt.Erase([&](V2 p) {
    V2 q = local(p);
    float d = Box(q, {-0.33f, 0.1f}, {0.13f, 0.1f}, 0.03f);
    // Four digit groups, centred at -0.42, -0.17, 0.08 and 0.33.
    for (int i = 0; i < 4; ++i) d = std::min(d, Box(q, {-0.42f + i * 0.25f, -0.14f}, {0.09f, 0.026f}, 0.02f));
    d = std::min(d, Box(q, {-0.32f, -0.28f}, {0.2f, 0.018f}, 0.015f));
    // Arc accepts a negative start: a point at -30 degrees is 10 degrees past -40, within the span
    // of 80.
    for (float r : {0.08f, 0.15f, 0.22f}) d = std::min(d, Arc(q, {0.22f, 0.1f}, r, -40, 40, 0.018f));
    return d;
  });
  // The chip goes back inside the hole cut for it, leaving a border of 0.035; the contact line is
  // cut after this, or it would be covered.
  pt.Fill([&](V2 p) { return Box(local(p), {-0.33f, 0.1f}, {0.095f, 0.065f}, 0.02f); });
  pt.Erase([&](V2 p) { return Capsule(local(p), {-0.45f, 0.1f}, {-0.21f, 0.1f}, 0.012f); });
  return pt.Worn("icon_card");
}

Canvas IconHeart() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    const float k = 1.2f;
    // Dividing the point by k enlarges the heart, and multiplying the distance by k keeps its edge
    // as sharp as the others. The offset puts the tip at y = -0.62 and the top near 0.7.
    return Heart(V2{p.x / k, (p.y + 0.62f) / k}) * k;
  });
  return pt.Worn("heart");
}

Canvas IconClock() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    float d = Ring(p, {}, 0.72f, 0.055f);
    for (int i = 0; i < 12; ++i) {
      // Every third tick is longer and thicker, marking 12, 3, 6 and 9.
      bool major = i % 3 == 0;
      d = std::min(
          d, Capsule(p, Dir(i * 30.0f) * (major ? 0.46f : 0.52f), Dir(i * 30.0f) * 0.57f, major ? 0.036f : 0.022f));
    }
    // Ten to three: deep in the night shift.
    d = std::min(d, Capsule(p, {}, Dir(85) * 0.3f, 0.045f));
    // The hands agree: 2 hours 50 minutes puts the hour hand at 2.833 * 30 = 85 degrees and the
    // minute hand at 50 * 6 = 300. Change them together.
    d = std::min(d, Capsule(p, {}, Dir(300) * 0.44f, 0.032f));
    return std::min(d, Circle(p, {}, 0.07f));
  });
  pt.Erase([](V2 p) { return Circle(p, {}, 0.024f); });
  return pt.Worn("clock");
}

Canvas ArrowDown() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    float shaft = Capsule(p, {0, 0.7f}, {0, 0.0f}, 0.1f);
    float head = Polygon(p, {{-0.4f, 0.1f}, {0.4f, 0.1f}, {0, -0.6f}}) - 0.04f;
    return std::min(shaft, head);
  });
  // Returned without wear, like the plain shapes above.
  return pt.canvas;
}

Canvas IconClose() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    return std::min(Capsule(p, {-0.42f, -0.42f}, {0.42f, 0.42f}, 0.085f),
                    Capsule(p, {-0.42f, 0.42f}, {0.42f, -0.42f}, 0.085f));
  });
  return pt.Worn("icon_close", 0.12f);
}

Canvas IconRestart() {
  Painter pt(ICON, ICON);
  // The arrowhead sits at 60 degrees on the circle and points clockwise. The arc starts at 75,
  // about 0.13 behind it, and its round end reaches into the back of the head.
  const float a = 60 * PI / 180;
  const V2 end{std::cos(a) * 0.5f, std::sin(a) * 0.5f}, radial{std::cos(a), std::sin(a)};
  const V2 along{std::sin(a), -std::cos(a)};  // clockwise past the end of the arc
  pt.Fill([&](V2 p) {
    float arc = Arc(p, {}, 0.5f, 75, 360, 0.08f);
    float head =
        Polygon(p, {end + along * 0.2f, end - along * 0.08f + radial * 0.2f, end - along * 0.08f - radial * 0.2f}) -
        0.02f;
    return std::min(arc, head);
  });
  return pt.Worn("icon_restart", 0.12f);
}

Canvas IconPlay() {
  Painter pt(ICON, ICON);
  // The corners average to x = -0.027, so the triangle looks centred although it reaches further
  // right than left.
  pt.Fill([](V2 p) { return Polygon(p, {{-0.3f, 0.5f}, {-0.3f, -0.5f}, {0.52f, 0}}) - 0.05f; });
  return pt.Worn("icon_play", 0.12f);
}

Canvas IconVideo() {
  Painter pt(ICON, ICON);
  // An outlined screen, so the triangle laid next stands in empty space.
  pt.Fill([](V2 p) { return std::fabs(Box(p, {}, {0.66f, 0.46f}, 0.12f)) - 0.05f; });
  pt.Fill([](V2 p) { return Polygon(p, {{-0.16f, 0.24f}, {-0.16f, -0.24f}, {0.26f, 0}}) - 0.03f; });
  return pt.Worn("icon_video", 0.12f);
}

Canvas IconMusic() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    p = p - V2{-0.04f, -0.02f};
    // Turning about the head's own centre tilts it without moving it, so the stems can be placed
    // from the same centres, 0.15 to the right.
    auto head = [&](V2 c) { return Ellipse(Rotate(p, -22, c), c, {0.17f, 0.12f}); };
    float heads = std::min(head({-0.33f, -0.45f}), head({0.37f, -0.33f}));
    float stems = std::min(Capsule(p, {-0.18f, -0.42f}, {-0.18f, 0.44f}, 0.04f),
                           Capsule(p, {0.52f, -0.3f}, {0.52f, 0.56f}, 0.04f));
    float beam = Polygon(p, {{-0.22f, 0.34f}, {0.56f, 0.46f}, {0.56f, 0.64f}, {-0.22f, 0.52f}}) - 0.02f;
    return std::min({heads, stems, beam});
  });
  return pt.Worn("icon_music", 0.12f);
}

Canvas IconSound() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    p.x += 0.12f;
    float speaker =
        Polygon(p,
                {{-0.58f, 0.17f}, {-0.34f, 0.17f}, {0.0f, 0.48f}, {0.0f, -0.48f}, {-0.34f, -0.17f}, {-0.58f, -0.17f}}) -
        0.04f;
    // Both waves share a centre at the speaker's mouth; the outer one opens slightly wider.
    float waves = std::min(Arc(p, {0.02f, 0}, 0.3f, -45, 45, 0.05f), Arc(p, {0.02f, 0}, 0.52f, -48, 48, 0.05f));
    return std::min(speaker, waves);
  });
  return pt.Worn("icon_sound", 0.12f);
}

Canvas IconLock() {
  Painter pt(ICON, ICON);
  pt.Fill([](V2 p) {
    float shackle =
        std::min({Arc(p, {0, 0.2f}, 0.26f, 0, 180, 0.07f), Capsule(p, {-0.26f, 0.2f}, {-0.26f, 0.0f}, 0.07f),
                  Capsule(p, {0.26f, 0.2f}, {0.26f, 0.0f}, 0.07f)});
    // The body's top edge is at y = 0, where the shackle's legs end, so the parts join without a
    // gap.
    return std::min(shackle, Box(p, {0, -0.3f}, {0.4f, 0.3f}, 0.07f));
  });
  // A round hole with a slot running down from its centre makes the keyhole.
  pt.Erase([](V2 p) { return std::min(Circle(p, {0, -0.24f}, 0.075f), Capsule(p, {0, -0.24f}, {0, -0.44f}, 0.032f)); });
  return pt.Worn("icon_lock");
}

}  // namespace

std::vector<Art> SpriteArt() {
  // Adapts a drawing function that needs no fonts to the signature Art expects. The pointer is
  // captured by value because the result outlives this call.
  auto plain = [](Canvas (*f)()) { return [f](const Fonts&) { return f(); }; };
  std::vector<std::pair<const char*, Canvas (*)()>> list = {
      {"circle", DrawCircle},
      {"ring", DrawRing},
      {"ring_thick", DrawRingThick},
      {"rounded_rect", DrawRoundedRect},
      {"crosshair", DrawCrosshair},
      {"vignette", DrawVignette},
      {"joystick_base", DrawJoystickBase},
      {"joystick_handle", DrawJoystickHandle},
      {"spinner", DrawSpinner},
      {"arrow_down", ArrowDown},
      {"heart", IconHeart},
      {"clock", IconClock},
      {"icon_hand", IconHand},
      {"icon_use", IconUse},
      {"icon_drop", IconDrop},
      {"icon_jump", IconJump},
      {"icon_run", IconRun},
      {"icon_gear", IconGear},
      {"icon_cursor", IconCursor},
      {"icon_eye", IconEye},
      {"icon_camera", IconCamera},
      {"icon_extinguisher", IconExtinguisher},
      {"icon_cup", IconCup},
      {"icon_can", IconCan},
      {"icon_wrap", IconWrap},
      {"icon_meat", IconMeat},
      {"icon_lavash", IconLavash},
      {"icon_switch", IconSwitch},
      {"icon_door", IconDoor},
      {"icon_card", IconCard},
      {"icon_close", IconClose},
      {"icon_restart", IconRestart},
      {"icon_play", IconPlay},
      {"icon_video", IconVideo},
      {"icon_music", IconMusic},
      {"icon_sound", IconSound},
      {"icon_lock", IconLock},
  };
  std::vector<Art> out;
  // The list name becomes the file name, and it is also what the command line matches, so renaming
  // an entry changes both.
  for (auto& [name, f] : list) out.push_back({std::string("sprites/") + name + ".png", 4, plain(f)});
  return out;
}

}  // namespace spritegen

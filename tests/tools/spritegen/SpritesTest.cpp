// The interface sprites: each exists at its size, is white so an image's
// colour tints it, keeps a transparent margin and has smooth edges; the plain
// shapes have the geometry the interface relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GeneratedImage.h"

using artcheck::Image;

namespace {

// The kind picks the colour rule for visible pixels and decides whether the border must be empty.
enum class Kind {
  Shape,    // clean white shape (discs, rings, panels)
  Icon,     // white pictogram with a worn print
  Shaded,   // neutral grey shading in the colour (the joystick handle)
  Overlay,  // black full-screen darkening, opaque towards the edges
};

struct SpriteCase {
  const char* name;
  int width, height;
  Kind kind;
  float minCover, maxCover;  // share of the image the shape covers (mean alpha)
};
// Printed by name, so the test list reads the same in every build (not as raw bytes).
inline void PrintTo(const SpriteCase& c, std::ostream* os) { *os << c.name; }

// The cover ranges are loose bounds around the expected shape. A disc touching all four sides of
// its square covers pi/4, about 0.785, which is why the circle must fall between 0.7 and 0.8.
const SpriteCase SPRITES[] = {
    {"circle", 256, 256, Kind::Shape, 0.7f, 0.8f},         {"ring", 256, 256, Kind::Shape, 0.03f, 0.2f},
    {"ring_thick", 256, 256, Kind::Shape, 0.2f, 0.5f},     {"rounded_rect", 256, 128, Kind::Shape, 0.85f, 0.99f},
    {"joystick_base", 256, 256, Kind::Shape, 0.25f, 0.6f}, {"joystick_handle", 128, 128, Kind::Shaded, 0.55f, 0.75f},
    {"crosshair", 64, 64, Kind::Shape, 0.02f, 0.2f},       {"vignette", 512, 512, Kind::Overlay, 0.2f, 0.6f},
    {"spinner", 128, 128, Kind::Shape, 0.03f, 0.3f},       {"arrow_down", 128, 128, Kind::Icon, 0.1f, 0.5f},
    {"heart", 128, 128, Kind::Icon, 0.2f, 0.6f},           {"clock", 128, 128, Kind::Icon, 0.1f, 0.5f},
    {"icon_hand", 128, 128, Kind::Icon, 0.1f, 0.5f},       {"icon_use", 128, 128, Kind::Icon, 0.08f, 0.5f},
    {"icon_drop", 128, 128, Kind::Icon, 0.08f, 0.5f},      {"icon_jump", 128, 128, Kind::Icon, 0.08f, 0.5f},
    {"icon_run", 128, 128, Kind::Icon, 0.08f, 0.5f},       {"icon_gear", 128, 128, Kind::Icon, 0.15f, 0.6f},
    {"icon_cursor", 128, 128, Kind::Icon, 0.08f, 0.5f},    {"icon_eye", 128, 128, Kind::Icon, 0.08f, 0.5f},
    {"icon_camera", 128, 128, Kind::Icon, 0.08f, 0.5f},    {"icon_extinguisher", 128, 128, Kind::Icon, 0.08f, 0.5f},
    {"icon_cup", 128, 128, Kind::Icon, 0.08f, 0.5f},       {"icon_can", 128, 128, Kind::Icon, 0.08f, 0.5f},
    {"icon_wrap", 128, 128, Kind::Icon, 0.08f, 0.5f},      {"icon_meat", 128, 128, Kind::Icon, 0.08f, 0.5f},
    {"icon_lavash", 128, 128, Kind::Icon, 0.15f, 0.6f},    {"icon_switch", 128, 128, Kind::Icon, 0.08f, 0.5f},
    {"icon_door", 128, 128, Kind::Icon, 0.08f, 0.5f},      {"icon_card", 128, 128, Kind::Icon, 0.15f, 0.6f},
    {"icon_close", 128, 128, Kind::Icon, 0.05f, 0.5f},     {"icon_restart", 128, 128, Kind::Icon, 0.05f, 0.5f},
    {"icon_play", 128, 128, Kind::Icon, 0.05f, 0.5f},      {"icon_video", 128, 128, Kind::Icon, 0.05f, 0.5f},
    {"icon_music", 128, 128, Kind::Icon, 0.05f, 0.5f},     {"icon_sound", 128, 128, Kind::Icon, 0.05f, 0.5f},
    {"icon_lock", 128, 128, Kind::Icon, 0.08f, 0.5f},
};

class SpriteFile : public ::testing::TestWithParam<SpriteCase> {};

// One pass over the pixels gathers the alpha sum and the fault counts, and the checks follow after
// it, so a bad sprite gives one message per kind of fault instead of one per pixel.
TEST_P(SpriteFile, IsATintableImageOfItsSizeWithSoftEdges) {
  const SpriteCase& c = GetParam();
  const std::string rel = std::string("sprites/") + c.name + ".png";
  Image img = artcheck::Load(rel);
  ASSERT_TRUE(img.ok) << artcheck::GeneratedPath(rel) << " is missing or unreadable";
  EXPECT_EQ(img.width, c.width);
  EXPECT_EQ(img.height, c.height);
  EXPECT_EQ(img.fileChannels, 4) << "sprites carry their own alpha";

  double alphaSum = 0;
  int wrongColour = 0, hardSteps = 0, opaqueBorder = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.At(x, y);
      alphaSum += p[3];
      bool border = x == 0 || y == 0 || x == img.width - 1 || y == img.height - 1;
      if (border && p[3] != 0) ++opaqueBorder;
      // Colour is checked only where something shows; the colour stored under zero alpha is
      // ignored.
      if (p[3] > 0) {
        switch (c.kind) {
          case Kind::Shape:
          case Kind::Icon:
            if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++wrongColour;
            break;
          case Kind::Shaded:
            // Equal channels mean a neutral grey, and the floor of 150 keeps the handle light
            // enough for a tint to show.
            if (p[0] != p[1] || p[1] != p[2] || p[0] < 150) ++wrongColour;
            break;
          case Kind::Overlay:
            if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++wrongColour;
            break;
        }
      }
      // An aliased edge jumps from empty to full between two pixels.
      if (x + 1 < img.width && std::abs(img.A(x, y) - img.A(x + 1, y)) > 224) ++hardSteps;
      // Each pixel is compared only with its right and lower neighbours, so a pair is counted
      // once. A jump from 0 to 255 is over 224 and counts as hard; with an edge pixel of 128 in
      // between, the steps are 128 and 127 and both pass.
      if (y + 1 < img.height && std::abs(img.A(x, y) - img.A(x, y + 1)) > 224) ++hardSteps;
    }
  EXPECT_EQ(wrongColour, 0) << "pixels whose colour would not tint cleanly";
  EXPECT_EQ(hardSteps, 0) << "edges without anti-aliasing";
  // An overlay is meant to be dark right up to the border, so only the other kinds need the empty
  // margin.
  if (c.kind != Kind::Overlay) {
    EXPECT_EQ(opaqueBorder, 0) << "the shape is clipped by the image's edge";
  }
  // Mean alpha on a 0 to 1 scale, so a half-transparent pixel counts as about half a covered one.
  double cover = alphaSum / (255.0 * img.width * img.height);
  EXPECT_GE(cover, c.minCover);
  EXPECT_LE(cover, c.maxCover);
}

// The sprite name becomes part of the test name, so names in the table must be unique and use only
// letters, digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Generated, SpriteFile, ::testing::ValuesIn(SPRITES),
                         [](const ::testing::TestParamInfo<SpriteCase>& i) { return std::string(i.param.name); });

Image LoadSprite(const char* name) { return artcheck::Load(std::string("sprites/") + name + ".png"); }

// Alpha along the horizontal centre line, from the centre to the right edge.
std::vector<int> RadialAlpha(const Image& img) {
  // The index is the distance from the centre in pixels: a 256-pixel image gives 128 values, for x
  // from 128 to 255, and the last one lies on the border.
  std::vector<int> out;
  for (int x = img.width / 2; x < img.width; ++x) out.push_back(img.A(x, img.height / 2));
  return out;
}

// With a level of 128 this measures a ring's width at half opacity, so the soft pixels on its two
// edges do not inflate the result.
int CountAtLeast(const std::vector<int>& v, int level) {
  return static_cast<int>(std::count_if(v.begin(), v.end(), [&](int a) { return a >= level; }));
}

TEST(SpriteShapes, CircleIsFilledToItsRim) {
  Image img = LoadSprite("circle");
  ASSERT_TRUE(img.ok);
  std::vector<int> r = RadialAlpha(img);
  // Covers 120 of the 128 values, leaving the last 8 for the soft rim and the margin. ASSERT stops
  // at the first hole, so one gap does not produce a long run of failures.
  for (int i = 0; i < 120; ++i) ASSERT_EQ(r[i], 255) << "hole at radius " << i;
  EXPECT_EQ(r.back(), 0);
  EXPECT_EQ(img.A(0, 0), 0);
  // This point is 108 pixels from the centre on both axes, about 153 along the diagonal, well
  // beyond the 128 a disc can reach.
  EXPECT_EQ(img.A(20, 20), 0) << "the corners are outside the disc";
}

TEST(SpriteShapes, RingsAreHollowAndTheThickOneIsSeveralTimesWider) {
  Image thin = LoadSprite("ring"), thick = LoadSprite("ring_thick");
  ASSERT_TRUE(thin.ok && thick.ok);
  for (const Image* img : {&thin, &thick}) EXPECT_EQ(img->A(img->width / 2, img->height / 2), 0);
  int thinWidth = CountAtLeast(RadialAlpha(thin), 128), thickWidth = CountAtLeast(RadialAlpha(thick), 128);
  EXPECT_GE(thinWidth, 4) << "a thin ring must still be visible";
  EXPECT_LE(thinWidth, 14);
  EXPECT_GE(thickWidth, 3 * thinWidth);
}

TEST(SpriteShapes, VignetteDarkensOnlyTowardsTheEdges) {
  Image img = LoadSprite("vignette");
  ASSERT_TRUE(img.ok);
  // The width serves for both axes below, which relies on the image being square.
  int n = img.width;
  EXPECT_EQ(img.A(n / 2, n / 2), 0) << "the middle of the screen stays clear";
  int prev = 0;
  for (int i = n / 2; i < n; ++i) {
    int a = img.A(i, i);
    // A dip of one level is allowed for rounding. Since `prev` holds the highest alpha so far,
    // small dips cannot add up: after 100, a 99 passes but a following 98 fails.
    EXPECT_GE(a + 1, prev) << "alpha falls on the way to the corner at " << i;
    prev = std::max(prev, a);
  }
  EXPECT_GT(img.A(n - 1, n - 1), 200);
  // The middle of a side is nearer the centre than the corner is, by a factor of about 1.4, so it
  // must be dark but less so than the corner.
  int edge = img.A(n - 1, n / 2);
  EXPECT_GT(edge, 60);
  EXPECT_LT(edge, img.A(n - 1, n - 1));
}

TEST(SpriteShapes, CrosshairIsASolidDotInAFaintRing) {
  Image img = LoadSprite("crosshair");
  ASSERT_TRUE(img.ok);
  std::vector<int> r = RadialAlpha(img);
  EXPECT_EQ(r[0], 255);
  EXPECT_EQ(r[8], 0) << "a gap between the dot and the ring";
  // The search starts past the gap checked at 8, so the solid dot cannot be mistaken for the ring.
  int ring = *std::max_element(r.begin() + 10, r.end());
  EXPECT_GT(ring, 40);
  EXPECT_LT(ring, 160);
}

TEST(SpriteShapes, JoystickBaseIsTranslucentWithARimAndTicks) {
  Image img = LoadSprite("joystick_base");
  ASSERT_TRUE(img.ok);
  std::vector<int> r = RadialAlpha(img);
  EXPECT_GT(r[20], 40);
  EXPECT_LT(r[20], 160) << "the pad is see-through";
  // Starting at 100 skips the tick, which lies on this same line at 83, so only the rim can
  // satisfy the check.
  EXPECT_GT(*std::max_element(r.begin() + 100, r.end()), r[20] + 60) << "the rim stands out";
  // Tick on the right-hand axis at about 0.65 of the radius, none beside it.
  int tick = img.A(128 + 83, 128), beside = img.A(128 + 83, 128 + 20);
  // The second point is 20 pixels lower but at nearly the same radius, about 85 against 83, so the
  // difference comes from the tick and not from shading that varies with radius.
  EXPECT_GT(tick, beside + 40);
}

TEST(SpriteShapes, HandleIsShadedLighterAtTheTopLeft) {
  Image img = LoadSprite("joystick_handle");
  ASSERT_TRUE(img.ok);
  // The two points mirror each other, 24 pixels from the centre on both axes, so an evenly lit or
  // purely radial shading fails. One channel is enough because the handle must be grey.
  EXPECT_GT(img.At(40, 40)[0], img.At(88, 88)[0] + 15);
}

}  // namespace

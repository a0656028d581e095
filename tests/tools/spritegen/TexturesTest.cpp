// The surface textures: opaque, of their size, with visible detail, in the
// night's dark range, tiling where they repeat; the sign and the price board
// carry their lettering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GeneratedImage.h"

using artcheck::Image;

namespace {

struct TextureCase {
  const char* name;
  int width, height;
  bool tiles;
  float minLuma, maxLuma;  // mean brightness
  int periodX, periodY;    // repeat of the drawn pattern (tiles, panels, bricks); the size when it is noise only
};
// Printed by name, so the test list reads the same in every build (not as raw bytes).
inline void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

const TextureCase TEXTURES[] = {
    {"sign_shawarma", 1024, 128, false, 0.1f, 0.45f, 1024, 128}, {"menu_board", 512, 512, false, 0.04f, 0.3f, 512, 512},
    {"asphalt", 512, 512, true, 0.04f, 0.2f, 512, 512},          {"tiles", 512, 512, true, 0.15f, 0.5f, 128, 128},
    {"metal_panel", 512, 512, true, 0.1f, 0.4f, 64, 512},        {"wall_panel", 512, 512, true, 0.4f, 0.8f, 256, 512},
    {"concrete", 512, 512, true, 0.2f, 0.5f, 256, 256},          {"brick_dark", 256, 256, true, 0.03f, 0.25f, 64, 32},
    {"window_lit", 256, 256, false, 0.15f, 0.6f, 256, 256},
};

// Mean difference between the band of `BAND` columns (or rows) ending at `a`
// and the band starting at `b`, compared over blocks of 16 pixels along the
// edge, so that per-pixel grain averages out and a mismatch in the larger
// pattern shows.
constexpr int BAND = 3;
double BandDifference(const Image& img, bool columns, int a, int b) {
  int length = columns ? img.height : img.width, size = columns ? img.width : img.height;
  auto luma = [&](int across, int along) {
    across = (across % size + size) % size;
    return columns ? img.Luma(across, along) : img.Luma(along, across);
  };
  double sum = 0;
  int blocks = 0;
  for (int start = 0; start + 16 <= length; start += 16) {
    double ma = 0, mb = 0;
    for (int i = start; i < start + 16; ++i)
      for (int k = 0; k < BAND; ++k) {
        ma += luma(a - k, i);
        mb += luma(b + k, i);
      }
    sum += std::fabs(ma - mb) / (16 * BAND);
    ++blocks;
  }
  return sum / blocks;
}

class TextureFile : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureFile, IsAnOpaqueDetailedSurfaceOfItsSize) {
  const TextureCase& c = GetParam();
  const std::string rel = std::string("textures/") + c.name + ".png";
  Image img = artcheck::Load(rel);
  ASSERT_TRUE(img.ok) << artcheck::GeneratedPath(rel) << " is missing or unreadable";
  EXPECT_EQ(img.width, c.width);
  EXPECT_EQ(img.height, c.height);
  EXPECT_EQ(img.fileChannels, 3) << "surfaces are opaque";
  double sum = 0, sq = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      double l = img.Luma(x, y);
      sum += l;
      sq += l * l;
    }
  double n = static_cast<double>(img.width) * img.height, mean = sum / n;
  EXPECT_GE(mean, c.minLuma);
  EXPECT_LE(mean, c.maxLuma);
  EXPECT_GT(std::sqrt(sq / n - mean * mean), 0.01) << "a flat colour, not a surface";
  if (!c.tiles) return;
  // Across the wrap the texture must look as it does inside. Where it has a
  // drawn pattern, the wrap is compared with the pattern's own joints (the
  // same place one repeat further in); noise alone is compared with its
  // roughest neighbours.
  for (bool columns : {true, false}) {
    int size = columns ? img.width : img.height, period = columns ? c.periodX : c.periodY;
    double seam = BandDifference(img, columns, size - 1, 0), reference = 0;
    if (period < size) {
      int joints = 0;
      for (int k = period; k < size; k += period, ++joints) reference += BandDifference(img, columns, k - 1, k);
      reference /= joints;
    } else {
      for (int i = BAND; i + BAND < size; ++i) reference = std::max(reference, BandDifference(img, columns, i - 1, i));
    }
    EXPECT_LE(seam, 1.5 * reference + 0.004) << (columns ? "left and right" : "top and bottom") << " edges do not meet";
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, TextureFile, ::testing::ValuesIn(TEXTURES),
                         [](const ::testing::TestParamInfo<TextureCase>& i) { return std::string(i.param.name); });

// Bands of rows holding bright (lettered) pixels, split by at least `gap` empty rows.
int LetteredBands(const Image& img, int x0, int x1, float luma, int gap) {
  int bands = 0, empty = gap;
  for (int y = 0; y < img.height; ++y) {
    bool lit = false;
    for (int x = x0; x < x1 && !lit; ++x) lit = img.Luma(x, y) > luma;
    if (lit) {
      if (empty >= gap) ++bands;
      empty = 0;
    } else {
      ++empty;
    }
  }
  return bands;
}

TEST(Lettering, SignHasOneLineOfLightLettersOnDarkRed) {
  Image img = artcheck::Load("textures/sign_shawarma.png");
  ASSERT_TRUE(img.ok);
  EXPECT_EQ(LetteredBands(img, 0, img.width, 0.6f, 4), 1);
  int lit = 0, band = 0;
  for (int y = 32; y < 96; ++y)
    for (int x = 0; x < img.width; ++x, ++band) lit += img.Luma(x, y) > 0.6f;
  EXPECT_GT(lit, band / 20) << "the letters are missing or faint";
  EXPECT_LT(lit, band / 2);
  // The enamel between the letters, near the top edge, is red.
  const uint8_t* p = img.At(img.width / 2, 14);
  EXPECT_GT(p[0], 2 * p[1]);
  EXPECT_GT(p[0], 2 * p[2]);
}

TEST(Lettering, MenuBoardHasATitleAndThreePricedLines) {
  Image img = artcheck::Load("textures/menu_board.png");
  ASSERT_TRUE(img.ok);
  // Title, its underline and the three lines, read inside the frame.
  EXPECT_EQ(LetteredBands(img, 24, img.width - 24, 0.55f, 6), 5);
  // Each priced line has figures at the right-hand end.
  EXPECT_EQ(LetteredBands(img, img.width - 140, img.width - 24, 0.55f, 6), 3);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Image.h"

using namespace engine;

namespace {

float SignedArea(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  return 0.5f * ((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                 (c.position.x - a.position.x) * (b.position.y - a.position.y));
}

float TotalArea(const std::vector<UiVertex>& v) {
  float a = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) a += SignedArea(v[i], v[i + 1], v[i + 2]);
  return a;
}

// The angle of a point seen from the centre, on the rectangle mapped to a
// square (degrees, counter-clockwise from +x, in [0, 360)).
float AngleOf(Vec2 p, const UiRect& r) {
  Vec2 c = r.center();
  float a = std::atan2((p.y - c.y) / (r.height * 0.5f), (p.x - c.x) / (r.width * 0.5f)) * RAD2DEG;
  return a < 0 ? a + 360 : a;
}

}  // namespace

TEST(RadialFill, VertexCountsFollowTheCornersPassed) {
  const UiRect r{0, 0, 100, 100};
  struct Case {
    float fill;
    int origin;
    bool clockwise;
    size_t vertices;
  } cases[] = {
      {0, Image::ORIGIN_BOTTOM, true, 0},       // nothing to draw
      {0.1f, Image::ORIGIN_BOTTOM, true, 3},    // before the first corner
      {0.125f, Image::ORIGIN_BOTTOM, true, 3},  // ends exactly on a corner: no sliver triangle
      {0.25f, Image::ORIGIN_BOTTOM, true, 6},   // one corner passed
      {0.5f, Image::ORIGIN_TOP, true, 9},       // two corners
      {0.9f, Image::ORIGIN_LEFT, false, 15},    // all four corners
      {1, Image::ORIGIN_BOTTOM, true, 15},     {1, Image::ORIGIN_RIGHT, false, 15},
  };
  for (const auto& c : cases) {
    std::vector<UiVertex> v;
    Image::AppendRadialFill(v, r, c.fill, c.origin, c.clockwise, {0, 0}, {1, 1}, {1, 1, 1, 1});
    EXPECT_EQ(v.size(), c.vertices) << "fill " << c.fill << " origin " << c.origin << " cw " << c.clockwise;
  }
}

TEST(RadialFill, CoversTheSweptShareOfTheRectangleCounterClockwiseWound) {
  const UiRect r{10, 20, 200, 100};
  // At each eighth the swept polygon's share of the area equals the fill.
  for (float fill : {0.125f, 0.25f, 0.5f, 0.625f, 1.0f})
    for (bool cw : {true, false})
      for (int origin = 0; origin < 4; ++origin) {
        std::vector<UiVertex> v;
        Image::AppendRadialFill(v, r, fill, origin, cw, {0, 0}, {1, 1}, {1, 1, 1, 1});
        for (size_t i = 0; i + 2 < v.size(); i += 3)
          EXPECT_GT(SignedArea(v[i], v[i + 1], v[i + 2]), 0) << "triangle " << i / 3 << " fill " << fill;
        EXPECT_NEAR(TotalArea(v), fill * r.width * r.height, 1e-2f) << "fill " << fill << " origin " << origin;
      }
}

TEST(RadialFill, SweepStartsAtTheOriginAndTurnsTheChosenWay) {
  const UiRect r{0, 0, 200, 100};
  struct Case {
    float fill;
    int origin;
    bool clockwise;
    float startDeg, endDeg;
  } cases[] = {
      {0.25f, Image::ORIGIN_BOTTOM, true, 270, 180},  // bottom, clockwise to the left edge
      {0.25f, Image::ORIGIN_BOTTOM, false, 270, 0},   // bottom, the other way to the right edge
      {0.3f, Image::ORIGIN_TOP, true, 90, 90 - 108},  // 108 degrees past the top
      {0.75f, Image::ORIGIN_RIGHT, false, 0, 270},   {0.5f, Image::ORIGIN_LEFT, true, 180, 0},
  };
  for (const auto& c : cases) {
    std::vector<UiVertex> v;
    Image::AppendRadialFill(v, r, c.fill, c.origin, c.clockwise, {0, 0}, {1, 1}, {1, 1, 1, 1});
    ASSERT_GE(v.size(), 3u);
    // Clockwise fans are stored as (centre, next, previous) to stay counter-clockwise.
    Vec2 first = c.clockwise ? v[2].position : v[1].position;
    Vec2 last = c.clockwise ? v[v.size() - 2].position : v.back().position;
    float want = std::fmod(c.endDeg + 360.0f, 360.0f);
    EXPECT_NEAR(AngleOf(first, r), c.startDeg, 1e-2f) << "fill " << c.fill << " origin " << c.origin;
    EXPECT_NEAR(AngleOf(last, r), want, 1e-2f) << "fill " << c.fill << " origin " << c.origin;
    // Every fan vertex but the centre lies on the rectangle's edge; uv follows position.
    for (const UiVertex& x : v) {
      EXPECT_NEAR(x.uv.x, x.position.x / r.width, 1e-4f);
      EXPECT_NEAR(x.uv.y, x.position.y / r.height, 1e-4f);
    }
  }
}

TEST(ImageFill, LinearFillsCutTheQuadFromTheirOrigin) {
  const UiRect r{0, 0, 200, 100};
  struct Case {
    FillMethod method;
    int origin;
    float fill;
    UiRect covered;
  } cases[] = {
      {FillMethod::Horizontal, Image::ORIGIN_HORIZONTAL_LEFT, 0.3f, {0, 0, 60, 100}},
      {FillMethod::Horizontal, Image::ORIGIN_HORIZONTAL_RIGHT, 0.3f, {140, 0, 60, 100}},
      {FillMethod::Vertical, Image::ORIGIN_VERTICAL_BOTTOM, 0.5f, {0, 0, 200, 50}},
      {FillMethod::Vertical, Image::ORIGIN_VERTICAL_TOP, 0.25f, {0, 75, 200, 25}},
  };
  for (const auto& c : cases) {
    Image img;
    img.SetType(ImageType::Filled);
    img.SetFillMethod(c.method);
    img.SetFillOrigin(c.origin);
    img.SetFillAmount(c.fill);
    img.SetColor({1, 0, 0, 0.5f});
    UiBatch b;
    img.Populate(r, b);
    ASSERT_EQ(b.vertices.size(), 6u);
    float x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (auto& v : b.vertices) {
      x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
      y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
      // A plain image maps uv straight onto the full rectangle: the cut keeps that mapping.
      EXPECT_NEAR(v.uv.x, v.position.x / r.width, 1e-4f);
      EXPECT_NEAR(v.uv.y, v.position.y / r.height, 1e-4f);
      EXPECT_EQ(v.color, (Color{1, 0, 0, 0.5f}));
    }
    EXPECT_NEAR(x0, c.covered.x, 1e-3f);
    EXPECT_NEAR(x1 - x0, c.covered.width, 1e-3f);
    EXPECT_NEAR(y0, c.covered.y, 1e-3f);
    EXPECT_NEAR(y1 - y0, c.covered.height, 1e-3f);
  }
  // Empty fills draw nothing; a simple image ignores its fill amount.
  Image img;
  img.SetType(ImageType::Filled);
  img.SetFillAmount(0);
  UiBatch b;
  img.Populate(r, b);
  EXPECT_TRUE(b.vertices.empty());
  img.SetType(ImageType::Simple);
  img.Populate(r, b);
  EXPECT_EQ(b.vertices.size(), 6u);
}

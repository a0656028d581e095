// Primitive meshes, bounds, view volumes and line ribbons: the CPU side of
// drawing, checked without a GL context.
#include <gtest/gtest.h>

#include "engine/render/Bounds.h"
#include "engine/render/Frustum.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshData.h"
#include "engine/render/ProceduralImages.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// One row of the table below. It drives both the mesh checks and the name round trip, so a new
// primitive added there gets both.
struct PrimitiveCase {
  PrimitiveType type;
  Vec3 size;    // expected bounds size
  // The test is strict, so flat shapes can't pass it: a plane or quad through the origin gives a
  // dot product of 0. The torus fails because the inner side of its ring looks toward the centre.
  bool convex;  // every face looks away from the centre
};

const PrimitiveCase kPrimitives[] = {
    {PrimitiveType::Box, {1, 1, 1}, true},      {PrimitiveType::Plane, {1, 0, 1}, false},
    {PrimitiveType::Quad, {1, 1, 0}, false},    {PrimitiveType::Sphere, {1, 1, 1}, true},
    {PrimitiveType::Cylinder, {1, 2, 1}, true}, {PrimitiveType::Cone, {1, 1, 1}, true},
    {PrimitiveType::Capsule, {1, 2, 1}, true},  {PrimitiveType::Torus, {1, 0.25f, 1}, false},
};

class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

}  // namespace

// Each detail: the full mesh, and the coarser ones drawn where a round primitive shows small.
TEST_P(Primitives, AreClosedWellFormedAndFaceOutward) {
  const PrimitiveCase& c = GetParam();
  SCOPED_TRACE(MeshData::PrimitiveName(c.type));
  // Triangle count of the previous detail level. The 0 is never compared, since the comparison
  // starts at detail 1.
  size_t finer = 0;
  for (int detail = 0; detail <= 2; ++detail) {
  SCOPED_TRACE("detail " + std::to_string(detail));
  MeshData m = MeshData::Primitive(c.type, detail);
  if (detail > 0) {
    if (MeshData::HasCoarserDetail(c.type))
      EXPECT_LT(m.triangleCount(), finer) << "coarser is fewer triangles";
    else
      EXPECT_EQ(m.triangleCount(), finer);
  }
  finer = m.triangleCount();
  // These checks are ASSERTs because the loops below index positions, normals and uvs together and
  // step through indices in threes. A failure ends the test for this primitive, remaining details
  // included.
  ASSERT_GT(m.triangleCount(), 0u);
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  for (uint16_t i : m.indices) ASSERT_LT(i, m.vertexCount());
  for (Vec3 n : m.normals) EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);
  for (Vec2 uv : m.uvs) {
    EXPECT_GE(uv.x, -1e-5f);
    EXPECT_LE(uv.x, 1 + 1e-5f);
    EXPECT_GE(uv.y, -1e-5f);
    EXPECT_LE(uv.y, 1 + 1e-5f);
  }
  Vec3 size = m.bounds.size();
  if (detail == 0) {
    EXPECT_NEAR(size.x, c.size.x, 1e-3f);
    EXPECT_NEAR(size.y, c.size.y, 1e-3f);
    EXPECT_NEAR(size.z, c.size.z, 1e-3f);
  } else {
    // Coarser forms lie within the full one (their chords cut inside) and fill most of it.
    EXPECT_LE(size.x, c.size.x + 1e-3f);
    EXPECT_LE(size.y, c.size.y + 1e-3f);
    EXPECT_LE(size.z, c.size.z + 1e-3f);
    // A coarser form may lose at most 15% here: a cylinder 2 high must still measure at least 1.7.
    EXPECT_GE(size.x, c.size.x * 0.85f);
    EXPECT_GE(size.y, c.size.y * 0.85f);
  }
  EXPECT_NEAR(m.bounds.center.Length(), 0, 1e-4f) << "centred on the origin";

  int degenerate = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], d = m.positions[m.indices[t + 2]];
    // The cross product's length is twice the triangle's area, and its direction follows the
    // winding order a, b, d.
    Vec3 faceNormal = Cross(b - a, d - a);
    // A collapsed triangle has no usable direction and would fail the strict sign checks below, so
    // it is counted here and reported once after the loop.
    if (faceNormal.Length() < 1e-7f) {
      ++degenerate;
      continue;
    }
    // Counter-clockwise seen from where the vertex normals point.
    Vec3 avgNormal = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    // Only the sign matters: on smooth shapes the vertex normals lean away from the flat face
    // normal, so neither vector is normalised.
    EXPECT_GT(Dot(faceNormal, avgNormal), 0) << "triangle " << t / 3 << " winds against its normals";
    // The triangle's centroid serves as the outward direction, which works because the mesh was
    // just checked to be centred on the origin.
    if (c.convex) EXPECT_GT(Dot(faceNormal, (a + b + d) / 3.0f), 0) << "triangle " << t / 3 << " faces inward";
  }
  EXPECT_EQ(degenerate, 0) << "no collapsed triangles at poles or tips";
  }
}

// The name generator labels each test by its primitive. GoogleTest needs these names unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllPrimitives, Primitives, ::testing::ValuesIn(kPrimitives),
                         [](const auto& info) { return std::string(MeshData::PrimitiveName(info.param.type)); });

TEST(PrimitiveNames, RoundTripAndRejectUnknown) {
  for (const PrimitiveCase& c : kPrimitives) {
    auto t = MeshData::PrimitiveFromName(MeshData::PrimitiveName(c.type));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, c.type);
  }
  EXPECT_FALSE(MeshData::PrimitiveFromName("Box").has_value()) << "names are lower case as scene data writes them";
  EXPECT_FALSE(MeshData::PrimitiveFromName("teapot").has_value());
}

TEST(Bounds, TransformedByRotationAndScaleStillEnclosesTheBox) {
  // Bounds takes a centre and half sizes, so this is a unit cube.
  Bounds b{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  Mat4 m = Mat4::TRS({10, 0, 0}, Quat::Euler(0, 45, 0), {2, 1, 1});
  Bounds w = b.Transformed(m);
  EXPECT_NEAR(w.center.x, 10, 1e-5f);
  // A 2 x 1 footprint turned 45 degrees spans (2 + 1) / sqrt(2) on x and z.
  EXPECT_NEAR(w.extents.x, 1.5f / std::sqrt(2.0f), 1e-4f);
  // In half sizes: 1 x 0.7071 + 0.5 x 0.7071 = 1.0607, which is 1.5 / sqrt(2).
  EXPECT_NEAR(w.extents.z, 1.5f / std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(w.extents.y, 0.5f, 1e-5f);
  for (float x : {-0.5f, 0.5f})
    for (float z : {-0.5f, 0.5f}) {
      Vec3 p = m.MultiplyPoint({x, 0.5f, z});
      EXPECT_LT(w.Distance(p), 1e-5f) << "every corner of the turned box lies inside";
    }
}

TEST(Frustum, KeepsWhatTheCameraSeesAndDropsTheRest) {
  // A camera at the origin looking down -Z, 60 degrees tall, 16:9, 0.1 to 50 m.
  Mat4 vp = Mat4::Perspective(60, 16.0f / 9.0f, 0.1f, 50);
  // The camera sits unturned at the origin, so its view matrix is the identity and the projection
  // alone will do.
  Frustum f = Frustum::FromMatrix(vp);
  struct Case {
    const char* what;
    Vec3 centre;
    float half;
    bool visible;
  };
  // Each box is a cube given by its half edge. The one straddling the far plane spans z -51 to
  // -49, so part of it is within 50 m. The one poking in reaches x = -3.6 + 0.6 = -3.0, just
  // inside the 3.08 m edge.
  const Case cases[] = {
      {"straight ahead", {0, 0, -5}, 0.5f, true},
      {"behind the camera", {0, 0, 5}, 0.5f, false},
      {"beyond the far plane", {0, 0, -60}, 1, false},
      {"straddling the far plane", {0, 0, -50}, 1, true},
      {"far to the left", {-20, 0, -5}, 0.5f, false},
      {"just poking in from the left", {-3.6f, 0, -3}, 0.6f, true},  // the view is 3.08 m wide each side there
      {"above the top", {0, 10, -5}, 1, false},
      {"around the camera itself", {0, 0, 0}, 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(f.Intersects(Bounds{c.centre, {c.half, c.half, c.half}}), c.visible) << c.what;
  EXPECT_TRUE(f.Contains({0, 0, -1}));
  EXPECT_FALSE(f.Contains({0, 0, -0.05f})) << "nearer than the near plane";
}

TEST(LineRibbon, FacesTheEyeSpansTheWidthAndCountsPatternRepeats) {
  Engine e;
  Scene* s = e.CreateEmptyScene("lines");
  auto* line = s->CreateObject("Guide")->AddComponent<LineRenderer>();
  line->width = 0.2f;
  line->tiling = 2;
  // The count comes first, because SetPosition ignores an index beyond it.
  line->SetPositionCount(3);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {3, 0, 0});
  line->SetPosition(2, {3, 0, -1});
  line->SetPosition(7, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->GetPosition(7), Vec3{});

  auto v = line->BuildRibbon({1.5f, 10, 0});  // looking down from above
  // Each point gives two neighbouring vertices, one per side of the ribbon: v[0] and v[1] for the
  // first point, v[2] and v[3] for the second.
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(Distance(v[0].position, v[1].position), 0.2f, 1e-4f);
  EXPECT_NEAR(v[0].position.y, 0, 1e-5f) << "seen from above the ribbon lies flat";
  EXPECT_NEAR(v[2].uv.x, 6, 1e-4f) << "3 m at 2 repeats per metre";
  // u grows with length along the line: 3 m + 1 m, times 2 repeats, is 8.
  EXPECT_NEAR(v[4].uv.x, 8, 1e-4f);
  EXPECT_EQ(v[0].uv.y, 0);
  EXPECT_EQ(v[1].uv.y, 1);

  line->SetPositionCount(1);
  EXPECT_TRUE(line->BuildRibbon({0, 10, 0}).empty()) << "one point draws nothing";

  // Local points follow the object.
  line->SetPositions({{0, 0, 0}, {1, 0, 0}});
  line->useWorldSpace = false;
  line->transform().SetLocalPosition({0, 5, 0});
  // The object's offset is added to the local point: (1, 0, 0) + (0, 5, 0). Index 1 exists again
  // because SetPositions also replaced the count of one set above.
  EXPECT_EQ(line->WorldPositions()[1], (Vec3{1, 5, 0}));
}

TEST(ProceduralImages, ArrowPointsAlongTheLine) {
  const int w = 64, h = 32;
  auto px = ProceduralImages::LinePatternImage(LinePattern::Arrows, w, h);
  // Four bytes per pixel, row by row, with alpha last: pixel (5, 16) has its alpha at (16 * 64 +
  // 5) * 4 + 3 = 4119.
  auto alpha = [&](int x, int y) { return px[static_cast<size_t>((y * w + x) * 4 + 3)]; };
  // On the centre line the chevron's tip sits ahead of where its arms are at the edges.
  int tipX = -1, armX = -1;
  for (int x = 0; x < w; ++x) {
    // Keeps the first nearly opaque pixel from the left. A value still at -1 after the loop means
    // none was found, which the ASSERTs below catch.
    if (alpha(x, h / 2) > 200 && tipX < 0) tipX = x;
    if (alpha(x, 1) > 200 && armX < 0) armX = x;
  }
  ASSERT_GE(tipX, 0);
  ASSERT_GE(armX, 0);
  EXPECT_GT(tipX, armX + 8) << "the tip leads, so the arrow points toward growing u";
  auto dashes = ProceduralImages::LinePatternImage(LinePattern::Dashes, w, h);
  // Both dash samples lie on the middle row: x = 5 inside a dash, x = 60 in the gap before the
  // image repeats.
  EXPECT_EQ(dashes[static_cast<size_t>((h / 2 * w + 5) * 4 + 3)], 255);
  EXPECT_EQ(dashes[static_cast<size_t>((h / 2 * w + 60) * 4 + 3)], 0) << "a gap after each dash";
}

TEST(ProceduralImages, GrainTilesWithoutASeam) {
  const int n = 64;
  auto px = ProceduralImages::Grain(n, 3);
  auto grey = [&](int x, int y) { return static_cast<int>(px[static_cast<size_t>((y * n + x) * 4)]); };
  // Across the wrap the colour changes no more than between neighbours inside.
  double inner = 0, wrap = 0;
  for (int y = 0; y < n; ++y) {
    // Sums the steps between columns 31 and 32, as a measure of ordinary change to hold the step
    // from column 63 back to 0 against.
    inner += std::abs(grey(n / 2, y) - grey(n / 2 - 1, y));
    wrap += std::abs(grey(0, y) - grey(n - 1, y));
  }
  // The extra 2 * n allows two grey levels per row, 128 in all, so a very smooth middle doesn't
  // make the limit impossibly tight.
  EXPECT_LE(wrap, 2 * inner + 2 * n) << "the edges meet";
  int lo = 255, hi = 0;
  // Steps a whole pixel at a time and reads its first channel. Starting lo at 255 and hi at 0 lets
  // the first pixel set both.
  for (size_t i = 0; i < px.size(); i += 4) {
    lo = std::min(lo, static_cast<int>(px[i]));
    hi = std::max(hi, static_cast<int>(px[i]));
  }
  EXPECT_GT(hi - lo, 40) << "visible variation";
  EXPECT_GT(lo, 80) << "it only darkens a colour a little";
}

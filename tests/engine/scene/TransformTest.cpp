// World values are kept between reads: every change to a transform, to one of
// its ancestors or to its parent must still show in what it reports, and in
// the world version that copies elsewhere (colliders) follow.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// The world matrix by walking the chain from the local values alone, as if
// nothing were kept.
Mat4 Walk(const Transform& t) {
  // The parent goes on the left, so a point passes through the local matrix first and then up the
  // chain. The recursion ends at the transform without a parent.
  Mat4 local = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? Walk(*t.parent()) * local : local;
}
// Normalised at each level so that rounding does not grow with the depth of the chain.
Quat WalkRotation(const Transform& t) {
  return t.parent() ? (WalkRotation(*t.parent()) * t.localRotation()).Normalized() : t.localRotation();
}
// Scales are multiplied axis by axis and the rotations between levels are ignored, which is what
// lossyScale is held to.
Vec3 WalkScale(const Transform& t) { return t.parent() ? WalkScale(*t.parent()).Scale(t.localScale()) : t.localScale(); }

// Checks every world value against one worked out from the chain. Calling it also reads all of
// them, which the tests depend on: a value must have been read before a change for a stale copy to
// be noticed.
void ExpectCurrent(const Transform& t, const char* name) {
  SCOPED_TRACE(name);
  const Mat4 m = Walk(t), got = t.localToWorldMatrix(), inverse = t.worldToLocalMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], m.m[i], 1e-4f) << "matrix element " << i;
  // The inverse is checked by its product with the matrix, which must be the identity. Errors of
  // both add up there, and the tolerance is ten times wider.
  const Mat4 identity = got * inverse;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], Mat4::Identity().m[i], 1e-3f) << "inverse element " << i;
  const Vec3 p = m.MultiplyPoint({0, 0, 0}), gp = t.position();
  EXPECT_NEAR(gp.x, p.x, 1e-4f);
  EXPECT_NEAR(gp.y, p.y, 1e-4f);
  EXPECT_NEAR(gp.z, p.z, 1e-4f);
  const Quat r = WalkRotation(t), gr = t.rotation();
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1 instead of the components.
  EXPECT_NEAR(std::fabs(gr.x * r.x + gr.y * r.y + gr.z * r.z + gr.w * r.w), 1.0f, 1e-4f) << "rotation";
  const Vec3 s = WalkScale(t), gs = t.lossyScale();
  EXPECT_NEAR(gs.x, s.x, 1e-5f);
  EXPECT_NEAR(gs.y, s.y, 1e-5f);
  EXPECT_NEAR(gs.z, s.z, 1e-5f);
}

// Root > Mid > Leaf, and Other beside them.
struct Hierarchy {
  // The order of the members matters: the scene needs the engine, and each child needs its
  // parent's reference to be bound already.
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("transforms");
  Transform& root = scene->CreateObject("Root")->transform();
  Transform& mid = scene->CreateObject("Mid", &root)->transform();
  Transform& leaf = scene->CreateObject("Leaf", &mid)->transform();
  Transform& other = scene->CreateObject("Other")->transform();

  Hierarchy() {
    root.SetLocalPosition({1, 2, 3});
    root.SetLocalEulerAngles({0, 30, 0});
    mid.SetLocalPosition({0, 1, -2});
    mid.SetLocalScale({2, 2, 2});
    leaf.SetLocalPosition({0.5f, 0, 1});
    leaf.SetLocalEulerAngles({10, 0, 5});
    other.SetLocalPosition({-4, 0, 0});
    other.SetLocalEulerAngles({0, -90, 0});
    other.SetLocalScale({1, 3, 1});
  }
  void ExpectAllCurrent() {
    for (Transform* t : {&root, &mid, &leaf, &other}) ExpectCurrent(*t, t->gameObject().name.c_str());
  }
};

// Inheriting the hierarchy lets the test body name root, mid, leaf and other directly, and gives
// each test a fresh set.
struct WorldVersionTest : ::testing::Test, Hierarchy {};

TEST(TransformCache, WorldValuesFollowEveryChangeAfterTheyWereRead) {
  struct Case {
    const char* what;
    // Takes the hierarchy as an argument so that each change is applied to a new one and no case
    // sees the effects of another.
    std::function<void(Hierarchy&)> change;
  };
  const Case cases[] = {
      {"the root moves", [](Hierarchy& f) { f.root.SetPosition({5, 0, -1}); }},
      {"the root turns in world space", [](Hierarchy& f) { f.root.Rotate({0, 45, 0}, Space::World); }},
      {"the middle one grows", [](Hierarchy& f) { f.mid.SetLocalScale({1, 0.5f, 3}); }},
      {"the middle one is nudged along its own axes", [](Hierarchy& f) { f.mid.Translate({0, 0, 1}); }},
      {"the middle one looks somewhere", [](Hierarchy& f) { f.mid.LookAt({10, 0, 10}); }},
      {"the leaf is placed in world space", [](Hierarchy& f) { f.leaf.SetPosition({0, 0, 0}); }},
      {"the leaf moves to another parent keeping its pose",
       [](Hierarchy& f) { f.leaf.SetParent(&f.other, true); }},
      {"the leaf moves to another parent keeping its local values",
       [](Hierarchy& f) { f.leaf.SetParent(&f.other, false); }},
      {"the middle one becomes a root", [](Hierarchy& f) { f.mid.SetParent(nullptr); }},
      {"the root moves while nothing below was read, then the leaf is reparented",
       [](Hierarchy& f) {
         // Nothing is read between the two changes, so keeping the leaf's pose has to start from
         // where the root's move has put it, not from the values read earlier.
         f.root.SetLocalPosition({0, 9, 0});
         f.leaf.SetParent(&f.other, true);
       }},
      {"the other root is put under the leaf", [](Hierarchy& f) { f.other.SetParent(&f.leaf, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hierarchy f;
    f.ExpectAllCurrent();  // everything read once, so a stale copy would show
    const Vec3 leafWas = f.leaf.position();
    c.change(f);
    f.ExpectAllCurrent();
    // Selected by the text of the label, so rewording that case would silently drop this check.
    // Only the position is compared: the new parent is scaled (1, 3, 1), and a rotated child under
    // an uneven scale cannot in general get its old matrix back.
    if (std::string(c.what).find("keeping its pose") != std::string::npos) {
      EXPECT_NEAR((f.leaf.position() - leafWas).Length(), 0, 1e-4f);
    }
    // And once more after the new values were read.
    f.root.Translate({0.25f, -1, 2}, Space::World);
    // Together with the root's move this reaches both trees, so a leaf that was reparented must
    // now follow its new parent.
    f.other.SetLocalEulerAngles({0, 0, 20});
    f.ExpectAllCurrent();
  }
}

TEST_F(WorldVersionTest, MovesWithTheTransformAndItsAncestorsOnly) {
  auto versions = [&] {
    // The indexes used below follow this order: 0 root, 1 mid, 2 leaf, 3 other.
    return std::array<uint64_t, 4>{root.worldVersion(), mid.worldVersion(), leaf.worldVersion(), other.worldVersion()};
  };
  ExpectAllCurrent();
  // Taken after a full read, so that the comparison below shows whether reading by itself moves a
  // version.
  auto before = versions();
  ExpectAllCurrent();  // reading changes nothing
  EXPECT_EQ(versions(), before);

  mid.SetLocalPosition({0, 0, 0});
  auto after = versions();
  EXPECT_EQ(after[0], before[0]) << "the root did not move";
  EXPECT_NE(after[1], before[1]);
  EXPECT_NE(after[2], before[2]) << "the leaf moved with its parent";
  EXPECT_EQ(after[3], before[3]) << "the other root did not move";

  // A second change before anyone read the new values still leaves the leaf
  // different from what a reader saw last.
  const uint64_t leafSeen = leaf.worldVersion();
  leaf.position();
  // The root is two levels above the leaf, so the change has to reach it through mid.
  root.SetLocalPosition({0, 0, 7});
  EXPECT_NE(leaf.worldVersion(), leafSeen);

  before = versions();
  // Only the leaf's place in the tree changes; mid loses a child, but its own world pose and
  // version stay.
  leaf.SetParent(&other);
  EXPECT_NE(leaf.worldVersion(), before[2]) << "a new parent is a new world pose";
  EXPECT_EQ(mid.worldVersion(), before[1]);
}

}  // namespace

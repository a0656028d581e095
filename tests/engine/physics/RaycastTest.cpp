/*
 * Checks ray casts and sphere overlaps against small scenes of boxes, spheres and capsules whose
 * hit distances can be worked out by hand. The first tests cast along -Z through one fixed row of
 * boxes to see how layer mask, trigger setting and length choose the hit. The later ones build
 * their own scene, and several cast, change a transform, a collider setting or a layer, and cast
 * again with no frame in between. That second cast matters most, because a query has to take in
 * pending changes by itself instead of waiting for the next step. The layer name test at the end
 * of the first block needs no scene.
 */
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// Along -Z from the origin: a trigger, a box on the ignore-raycast layer, a
// plain box and a box on layer 9, each 1 m deep.
class RaycastTest : public PhysicsFixture {
 protected:
  // Each box reaches half a metre to either side of its centre, so a ray from the origin meets
  // their near faces at 1.5, 2.5, 4.5 and 6.5 m. The distances expected below come from this.
  void SetUp() override {
    Box("Trigger", {0, 0, -2}, {1, 1, 1}, 0, true);
    Box("Ignored", {0, 0, -3}, {1, 1, 1}, LayerMask::IGNORE_RAYCAST_LAYER);
    Box("Plain", {0, 0, -5}, {1, 1, 1});
    Box("Nine", {0, 0, -7}, {1, 1, 1}, 9);
  }
};

TEST_F(RaycastTest, LayersTriggersAndDistanceDecideWhatIsHit) {
  // One row is one cast along the same ray, so a different result can only come from the filters
  // or the length.
  struct Case {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    // Copied to the world before the cast; it decides the outcome only in the rows that pass
    // UseGlobal.
    bool globalTriggers;
    // The plain box begins at 4.5 m, so 4.4 ends 0.1 m short of it and 4.6 just enters it.
    float maxDistance;
    const char* expected;  // null: nothing
    float distance;
  };
  const Case cases[] = {
      {"default mask skips the ignore-raycast layer", LayerMask::DEFAULT_RAYCAST_LAYERS,
       QueryTriggerInteraction::Ignore, true, 100, "Plain", 4.5f},
      {"triggers are hit when asked", LayerMask::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Collide, true, 100,
       "Trigger", 1.5f},
      {"the global setting decides by default", LayerMask::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::UseGlobal,
       true, 100, "Trigger", 1.5f},
      {"global setting off", LayerMask::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::UseGlobal, false, 100, "Plain",
       4.5f},
      {"every layer reaches the ignored box", LayerMask::ALL_LAYERS, QueryTriggerInteraction::Ignore, true, 100,
       "Ignored", 2.5f},
      {"a single-layer mask", 1 << 9, QueryTriggerInteraction::Collide, true, 100, "Nine", 6.5f},
      {"an empty mask hits nothing", 0, QueryTriggerInteraction::Collide, true, 100, nullptr, 0},
      {"too short", LayerMask::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore, true, 4.4f, nullptr, 0},
      {"just long enough", LayerMask::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore, true, 4.6f, "Plain",
       4.5f},
      {"unlimited length", LayerMask::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore, true,
       PhysicsWorld::INFINITE_DISTANCE, "Plain", 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again for every row, because the world keeps the value and the "global setting off" row
    // leaves it false.
    world().queriesHitTriggers = c.globalTriggers;
    auto hit = world().Raycast({0, 0, 0}, {0, 0, -1}, c.maxDistance, c.mask, c.triggers);
    // A miss has no hit to look into, so the row ends here before the optional is dereferenced.
    if (!c.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name, c.expected);
    // The hit names both a collider and an object, and the two must belong together.
    EXPECT_EQ(&hit->collider->gameObject(), hit->object);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // The ray leaves the origin along -Z, so the z of the point is the distance negated, and the
    // face it meets looks back along +Z.
    EXPECT_NEAR(hit->point.z, -c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, 1.0f, 1e-3f);
  }
}

TEST_F(RaycastTest, RaycastAllReturnsEveryHitNearestFirst) {
  // All layers plus Collide lets the trigger and the ignored box through, so nothing in the row is
  // filtered out.
  auto hits = world().RaycastAll({0, 0, 0}, {0, 0, -1}, 100, LayerMask::ALL_LAYERS, QueryTriggerInteraction::Collide);
  // Stops the test on a wrong count, since the loop below indexes an array of exactly four names.
  ASSERT_EQ(hits.size(), 4u);
  const char* order[] = {"Trigger", "Ignored", "Plain", "Nine"};
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].object->name, order[i]);
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

// A zero direction gives an empty result. A ray that starts inside a collider does not report that
// collider: z = -5 is the middle of the plain box, which spans -4.5 to -5.5.
TEST_F(RaycastTest, ZeroDirectionAndStartingInsideHitNothing) {
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 0}).has_value());
  // From inside the plain box towards the far one: only the far one.
  auto hit = world().Raycast({0, 0, -5}, {0, 0, -1}, 100, LayerMask::ALL_LAYERS);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name, "Nine");
}

using ColliderQueryTest = PhysicsFixture;

TEST_F(ColliderQueryTest, StaticColliderFollowsItsTransformWithinTheFrame) {
  // The door is 0.2 m thick, so its near face is 4.9 m away. It is 2 m wide, so once centred on x
  // = 3 it covers x 2 to 4 and leaves the ray at x = 0 free.
  SceneObject* door = Box("Door", {0, 0, -5}, {2, 2, 0.2f});
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  // Swing it out of the way: the very next query sees it, no step needed.
  door->transform().SetPosition({3, 0, -5});
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  auto hit = world().Raycast({3, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.9f, 1e-3f);
  // Turned by 90 degrees about Y the thin door now lies along Z: 1 m nearer.
  door->transform().SetRotation(Quat::Euler(0, 90, 0));
  hit = world().Raycast({3, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
}

TEST_F(ColliderQueryTest, WorldScaleAndCentreShapeTheCollider) {
  SceneObject* parent = scene->CreateObject("Parent");
  parent->transform().SetLocalScale({2, 2, 2});
  SceneObject* child = scene->CreateObject("Ball", &parent->transform());
  // SetPosition takes world coordinates: the parent's scale of 2 does not push the ball out to
  // -20.
  child->transform().SetPosition({0, 0, -10});
  auto* sphere = child->AddComponent<SphereCollider>();
  sphere->radius = 0.5f;  // 1 m once scaled
  auto hit = world().Raycast({0, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  // 10 m to the centre less the scaled radius of 1 m. The tolerance is wider than for boxes
  // because the shape is round.
  EXPECT_NEAR(hit->distance, 9.0f, 1e-2f);
  // The centre is in local units, so it is scaled too: 0.5 local = 1 m nearer.
  sphere->center = {0, 0, 0.5f};
  hit = world().Raycast({0, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  // The centre is now at z = -9 in the world, and the radius takes off another metre.
  EXPECT_NEAR(hit->distance, 8.0f, 1e-2f);
}

TEST_F(ColliderQueryTest, CapsuleAxisAndHeight) {
  SceneObject* o = scene->CreateObject("Pipe");
  o->transform().SetPosition({0, 0, -10});
  auto* cap = o->AddComponent<CapsuleCollider>();
  cap->radius = 0.25f;
  // The height includes the round ends: the tips lie 2 m from the centre, the straight part 1.75 m
  // and the caps the last 0.25 m. Hence 1.9 hits and 2.1 misses.
  cap->height = 4;
  cap->direction = CapsuleCollider::X;
  // Lying along X it is 2 m long on each side of its centre.
  EXPECT_TRUE(world().Raycast({1.9f, 0, 0}, {0, 0, -1}).has_value());
  EXPECT_FALSE(world().Raycast({2.1f, 0, 0}, {0, 0, -1}).has_value());
  // One metre above the axis is well outside the radius of 0.25, so this would hit only if the
  // capsule stood upright.
  EXPECT_FALSE(world().Raycast({0, 1, 0}, {0, 0, -1}).has_value());
  // Changing the axis alone has to rebuild the shape: the cast at x = 1.9 that hit before now
  // misses, and the one at y = 1.9 hits.
  cap->direction = CapsuleCollider::Y;
  EXPECT_TRUE(world().Raycast({0, 1.9f, 0}, {0, 0, -1}).has_value());
  EXPECT_FALSE(world().Raycast({1.9f, 0, 0}, {0, 0, -1}).has_value());
}

TEST_F(ColliderQueryTest, DisabledOrDestroyedCollidersLeaveTheWorld) {
  SceneObject* wall = Box("Wall", {0, 0, -5}, {4, 4, 1});
  auto* box = wall->GetComponent<BoxCollider>();
  // Switching the collider or its whole object off and on must count in the very next cast, in
  // both directions.
  box->SetEnabled(false);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  box->SetEnabled(true);
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  // The collider itself stays enabled here; the inactive object alone has to take it out of the
  // queries.
  wall->SetActive(false);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  wall->SetActive(true);
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  SceneObject::Destroy(wall);
  // Destruction is checked after a frame, unlike the switches above.
  Frames(1);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
}

// Touching is enough. The near boxes have their centres 1 m away, outside the 0.75 m sphere, but
// their faces at 0.5 m are inside it; the far box begins at 4.5 m.
TEST_F(ColliderQueryTest, OverlapSphereFindsTouchingColliders) {
  Box("Near", {1, 0, 0}, {1, 1, 1});
  Box("Far", {5, 0, 0}, {1, 1, 1});
  Box("NearTrigger", {-1, 0, 0}, {1, 1, 1}, 0, true);
  auto found = world().OverlapSphere({0, 0, 0}, 0.75f, LayerMask::ALL_LAYERS, QueryTriggerInteraction::Ignore);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject().name, "Near");
  found = world().OverlapSphere({0, 0, 0}, 0.75f, LayerMask::ALL_LAYERS, QueryTriggerInteraction::Collide);
  // The trigger on the other side now counts as well, and the far box still does not.
  EXPECT_EQ(found.size(), 2u);
}

TEST(LayerMaskTest, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("IgnoreRaycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  // Layer names are set through static calls, so this one is not tied to any scene or fixture.
  LayerMask::SetLayerName(9, "Street");
  // An unknown name adds no bit, although NameToLayer gives -1 for it, which could not be used as
  // a shift.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Street", "NoSuchLayer"}), (1 << 0) | (1 << 9));
  EXPECT_EQ(LayerMask::LayerToName(9), "Street");
  LayerMask::SetLayerName(9, "");
  EXPECT_EQ(LayerMask::NameToLayer("Street"), -1);
  EXPECT_FALSE(LayerMask::Contains(LayerMask::DEFAULT_RAYCAST_LAYERS, LayerMask::IGNORE_RAYCAST_LAYER));
  // Layer 31 is the sign bit of a 32-bit int mask, so the check must also work when the mask is
  // negative.
  EXPECT_TRUE(LayerMask::Contains(LayerMask::DEFAULT_RAYCAST_LAYERS, 31));
}

}  // namespace

namespace {

// A 1 m box 5 m down -Z, two levels below a mount at the origin. Each case
// casts once (so the world has synced), changes one thing, and casts again
// without a step in between.
TEST_F(ColliderQueryTest, CollidersFollowTheirAncestorsAndTheirOwnSettings) {
  struct Case {
    const char* what;
    // Gets the whole chain and the collider, so a row can change any level; the arguments it
    // leaves unnamed stay as built.
    std::function<void(SceneObject& mount, SceneObject& arm, SceneObject& box, BoxCollider& collider)> change;
    Vec3 origin, direction;
    float distance;  // < 0: nothing is hit
  };
  // The box centre starts at z = -5 with a half size of 0.5. Moving the mount by -3 puts the face
  // at 3 + 5 - 0.5 = 7.5. Doubling the arm puts the centre at 10 and the half size at 1, so 9.0. A
  // centre shifted by 1 gives 4 - 0.5, and a depth of 3 gives 5 - 1.5, both 3.5.
  const Case cases[] = {
      {"nothing changes", [](auto&, auto&, auto&, auto&) {}, {0, 0, 0}, {0, 0, -1}, 4.5f},
      {"the mount moves", [](auto& m, auto&, auto&, auto&) { m.transform().SetPosition({0, 0, -3}); }, {0, 0, 0},
       {0, 0, -1}, 7.5f},
      {"the mount turns around",
       [](auto& m, auto&, auto&, auto&) { m.transform().SetRotation(Quat::Euler(0, 180, 0)); }, {0, 0, 0}, {0, 0, 1},
       4.5f},
      {"the arm grows: the box is farther and larger",
       [](auto&, auto& a, auto&, auto&) { a.transform().SetLocalScale({2, 2, 2}); }, {0, 0, 0}, {0, 0, -1}, 9.0f},
      {"the box moves to another parent",
       [](auto&, auto&, auto& b, auto&) {
         SceneObject* shelf = b.scene()->CreateObject("Shelf");
         shelf->transform().SetPosition({10, 0, 0});
         // Passing false keeps the local position, so the box lands at {10, 0, -5} and is found
         // from x = 10 at the same 4.5 m.
         b.transform().SetParent(&shelf->transform(), false);
       },
       {10, 0, 0}, {0, 0, -1}, 4.5f},
      {"the collider's centre moves", [](auto&, auto&, auto&, auto& c) { c.center = {0, 0, 1}; }, {0, 0, 0},
       {0, 0, -1}, 3.5f},
      {"the collider grows", [](auto&, auto&, auto&, auto& c) { c.size = {1, 1, 3}; }, {0, 0, 0}, {0, 0, -1}, 3.5f},
      {"the object goes to a layer rays ignore",
       [](auto&, auto&, auto& b, auto&) { b.layer = LayerMask::IGNORE_RAYCAST_LAYER; }, {0, 0, 0}, {0, 0, -1}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* mount = scene->CreateObject("Mount");
    SceneObject* arm = scene->CreateObject("Arm", &mount->transform());
    SceneObject* box = scene->CreateObject("Box", &arm->transform());
    box->transform().SetLocalPosition({0, 0, -5});
    auto* collider = box->AddComponent<BoxCollider>();
    collider->size = {1, 1, 1};
    Frames(1);
    // This cast makes the world take in the box at its first pose; a change missed afterwards
    // would show as the old distance.
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
    c.change(*mount, *arm, *box, *collider);
    auto hit = world().Raycast(c.origin, c.direction);
    if (c.distance < 0) {
      EXPECT_FALSE(hit.has_value());
    } else {
      EXPECT_TRUE(hit.has_value());
      // A plain check instead of an ASSERT, so that a failed row still reaches the clean-up below.
      if (hit) {
        EXPECT_EQ(hit->object, box);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
      }
    }
    // Empties the scene, the Shelf of the reparenting row included, so that no leftover box stands
    // in the next row's ray.
    for (SceneObject* r : scene->RootObjects()) SceneObject::Destroy(r);
    Frames(1);
  }
}

// The world compares collider settings only after one was written: each kind
// of setting, written after quiet frames (casts and steps that changed
// nothing), is in the very next cast.
TEST_F(ColliderQueryTest, EverySettingWrittenAfterQuietFramesIsInTheNextCast) {
  struct Case {
    const char* what;
    std::function<Collider*(SceneObject&)> make;
    // Casts the collider down to its own type, so each row must pair it with the matching maker.
    std::function<void(Collider&)> change;
    float before, after;  // distance along -Z from the origin (a ray meets a round shape to about 1 cm), < 0: no hit
  };
  auto sphere = [](SceneObject& o) { return o.AddComponent<SphereCollider>(); };
  // Returns a maker that holds the direction by value, because it is called long after this lambda
  // has returned.
  auto capsule = [](int direction) {
    return [direction](SceneObject& o) {
      auto* c = o.AddComponent<CapsuleCollider>();
      c->radius = 0.25f;
      c->height = 4;
      c->direction = direction;
      return c;
    };
  };
  auto box = [](SceneObject& o) { return o.AddComponent<BoxCollider>(); };
  // With the centre 5 m away, an upright capsule of radius 0.25 is met at 4.75. Turned along Z its
  // tip, 2 m out, is met at 3.0, and a height of 6 brings that to 2.0.
  const Case cases[] = {
      {"a sphere's radius", sphere, [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1; }, 4.5f, 4.0f},
      {"a sphere's centre", sphere, [](Collider& c) { c.center = {0, 0, 1}; }, 4.5f, 3.5f},
      {"a capsule's radius", capsule(CapsuleCollider::Y),
       [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 0.5f; }, 4.75f, 4.5f},
      {"a capsule's axis", capsule(CapsuleCollider::Y),
       [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = CapsuleCollider::Z; }, 4.75f, 3.0f},
      {"a capsule's length", capsule(CapsuleCollider::Z),
       [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 6; }, 3.0f, 2.0f},
      {"a box's size", box, [](Collider& c) { static_cast<BoxCollider&>(c).size = {1, 1, 3}; }, 4.5f, 3.5f},
      {"a box made a trigger", box, [](Collider& c) { c.isTrigger = true; }, 4.5f, -1},
  };
  // Ignoring triggers makes the last row read as a miss, and -1 is the table's own mark for one,
  // so a single comparison serves hits and misses.
  auto cast = [&] {
    auto hit = world().Raycast({0, 0, 0}, {0, 0, -1}, 100, LayerMask::DEFAULT_RAYCAST_LAYERS,
                               QueryTriggerInteraction::Ignore);
    return hit ? hit->distance : -1.0f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* thing = scene->CreateObject("Thing");
    thing->transform().SetPosition({0, 0, -5});
    Collider* collider = c.make(*thing);
    Frames(3);
    EXPECT_NEAR(cast(), c.before, 0.02f);
    // The first cast has already taken in the new collider, so these frames and the cast after
    // them are truly quiet. The write that follows must still be noticed.
    Frames(3);
    EXPECT_NEAR(cast(), c.before, 0.02f);
    c.change(*collider);
    EXPECT_NEAR(cast(), c.after, 0.02f);
    SceneObject::Destroy(thing);
    Frames(1);
  }
}

// A ray meets a turned box on the face it enters through, at the exact
// distance, with that face's normal.
TEST_F(ColliderQueryTest, TurnedBoxIsHitOnItsFace) {
  SceneObject* box = Box("Turned", {0, 0, -5}, {1, 1, 1});
  box->transform().SetRotation(Quat::Euler(0, 30, 0));
  auto hit = world().Raycast({0, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  // The face lies 0.5 m from the centre along its normal, and the ray crosses it at 30 degrees:
  // 0.5 / cos 30 = 0.577, so the hit is at about 4.423 m.
  const float toFace = 0.5f / std::cos(30.0f * 3.14159265f / 180.0f);
  EXPECT_NEAR(hit->distance, 5 - toFace, 1e-4f);
  // The face towards the origin is the box's local +Z one, so its normal is that axis turned with
  // the box.
  const Vec3 normal = box->transform().rotation() * Vec3{0, 0, 1};
  EXPECT_NEAR(hit->normal.x, normal.x, 1e-4f);
  EXPECT_NEAR(hit->normal.z, normal.z, 1e-4f);
  EXPECT_NEAR(hit->point.z, -(5 - toFace), 1e-4f);
  // Nearer boxes win whichever order the world offers them in.
  Box("Nearer", {0, 0, -2}, {1, 1, 1});
  // Added after the turned box, one in front of it and one behind, so neither the first nor the
  // last box created is the right answer.
  Box("Farther", {0, 0, -8}, {1, 1, 1});
  hit = world().Raycast({0, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name, "Nearer");
  EXPECT_NEAR(hit->distance, 1.5f, 1e-4f);
}

}  // namespace

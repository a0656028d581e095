#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/CapsuleCollider.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// Along -Z from the origin: a trigger, a box on the ignore-raycast layer, a
// plain box and a box on layer 9, each 1 m deep.
class RaycastTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    Box("Trigger", {0, 0, -2}, {1, 1, 1}, 0, true);
    Box("Ignored", {0, 0, -3}, {1, 1, 1}, LayerMask::IGNORE_RAYCAST_LAYER);
    Box("Plain", {0, 0, -5}, {1, 1, 1});
    Box("Nine", {0, 0, -7}, {1, 1, 1}, 9);
  }
};

TEST_F(RaycastTest, LayersTriggersAndDistanceDecideWhatIsHit) {
  struct Case {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    bool globalTriggers;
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
    world().queriesHitTriggers = c.globalTriggers;
    auto hit = world().Raycast({0, 0, 0}, {0, 0, -1}, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name, c.expected);
    EXPECT_EQ(&hit->collider->gameObject(), hit->object);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, -c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, 1.0f, 1e-3f);
  }
}

TEST_F(RaycastTest, RaycastAllReturnsEveryHitNearestFirst) {
  auto hits = world().RaycastAll({0, 0, 0}, {0, 0, -1}, 100, LayerMask::ALL_LAYERS, QueryTriggerInteraction::Collide);
  ASSERT_EQ(hits.size(), 4u);
  const char* order[] = {"Trigger", "Ignored", "Plain", "Nine"};
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].object->name, order[i]);
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

TEST_F(RaycastTest, ZeroDirectionAndStartingInsideHitNothing) {
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 0}).has_value());
  // From inside the plain box towards the far one: only the far one.
  auto hit = world().Raycast({0, 0, -5}, {0, 0, -1}, 100, LayerMask::ALL_LAYERS);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name, "Nine");
}

using ColliderQueryTest = PhysicsFixture;

TEST_F(ColliderQueryTest, StaticColliderFollowsItsTransformWithinTheFrame) {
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
  child->transform().SetPosition({0, 0, -10});
  auto* sphere = child->AddComponent<SphereCollider>();
  sphere->radius = 0.5f;  // 1 m once scaled
  auto hit = world().Raycast({0, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 9.0f, 1e-2f);
  // The centre is in local units, so it is scaled too: 0.5 local = 1 m nearer.
  sphere->center = {0, 0, 0.5f};
  hit = world().Raycast({0, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 8.0f, 1e-2f);
}

TEST_F(ColliderQueryTest, CapsuleAxisAndHeight) {
  SceneObject* o = scene->CreateObject("Pipe");
  o->transform().SetPosition({0, 0, -10});
  auto* cap = o->AddComponent<CapsuleCollider>();
  cap->radius = 0.25f;
  cap->height = 4;
  cap->direction = CapsuleCollider::X;
  // Lying along X it is 2 m long on each side of its centre.
  EXPECT_TRUE(world().Raycast({1.9f, 0, 0}, {0, 0, -1}).has_value());
  EXPECT_FALSE(world().Raycast({2.1f, 0, 0}, {0, 0, -1}).has_value());
  EXPECT_FALSE(world().Raycast({0, 1, 0}, {0, 0, -1}).has_value());
  cap->direction = CapsuleCollider::Y;
  EXPECT_TRUE(world().Raycast({0, 1.9f, 0}, {0, 0, -1}).has_value());
  EXPECT_FALSE(world().Raycast({1.9f, 0, 0}, {0, 0, -1}).has_value());
}

TEST_F(ColliderQueryTest, DisabledOrDestroyedCollidersLeaveTheWorld) {
  SceneObject* wall = Box("Wall", {0, 0, -5}, {4, 4, 1});
  auto* box = wall->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  box->SetEnabled(true);
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  wall->SetActive(false);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  wall->SetActive(true);
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
  SceneObject::Destroy(wall);
  Frames(1);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}).has_value());
}

TEST_F(ColliderQueryTest, OverlapSphereFindsTouchingColliders) {
  Box("Near", {1, 0, 0}, {1, 1, 1});
  Box("Far", {5, 0, 0}, {1, 1, 1});
  Box("NearTrigger", {-1, 0, 0}, {1, 1, 1}, 0, true);
  auto found = world().OverlapSphere({0, 0, 0}, 0.75f, LayerMask::ALL_LAYERS, QueryTriggerInteraction::Ignore);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject().name, "Near");
  found = world().OverlapSphere({0, 0, 0}, 0.75f, LayerMask::ALL_LAYERS, QueryTriggerInteraction::Collide);
  EXPECT_EQ(found.size(), 2u);
}

TEST(LayerMaskTest, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("IgnoreRaycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  LayerMask::SetLayerName(9, "Street");
  EXPECT_EQ(LayerMask::GetMask({"Default", "Street", "NoSuchLayer"}), (1 << 0) | (1 << 9));
  EXPECT_EQ(LayerMask::LayerToName(9), "Street");
  LayerMask::SetLayerName(9, "");
  EXPECT_EQ(LayerMask::NameToLayer("Street"), -1);
  EXPECT_FALSE(LayerMask::Contains(LayerMask::DEFAULT_RAYCAST_LAYERS, LayerMask::IGNORE_RAYCAST_LAYER));
  EXPECT_TRUE(LayerMask::Contains(LayerMask::DEFAULT_RAYCAST_LAYERS, 31));
}

}  // namespace

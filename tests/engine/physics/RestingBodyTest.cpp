// A body standing still skips its sweeps; whatever would have moved it in a
// full step must still move it.
#include <functional>

#include "PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// Differs from layer 0, so that FloorLayerIgnored can switch off the pair of the two and nothing
// else.
constexpr int FLOOR_LAYER = 3;

// Declared early because RestCase names the class in its callbacks, while the class itself needs
// RestCase as its parameter type.
class RestingBodyTest;

// One row of the table: scene may be null when the floor alone will do, change disturbs the
// resting body, and expect looks at it after the given number of frames.
struct RestCase {
  const char* name;
  // Sets up anything more before the body settles.
  std::function<void(RestingBodyTest&, SceneObject& floor)> scene;
  // The change made while the body rests.
  std::function<void(RestingBodyTest&, CharacterBody&, SceneObject& floor)> change;
  // Kept short where the effect passes, such as a jump that must still be in the air, and long
  // where the body has to land again.
  int frames;
  std::function<void(CharacterBody&)> expect;
  Vec3 start{0, 0.2f, 0};
};
// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

// The using lines make these members public, so that the lambdas in the table can reach them
// through the reference they are given.
class RestingBodyTest : public PhysicsFixture, public ::testing::WithParamInterface<RestCase> {
 public:
  using PhysicsFixture::Box;
  using PhysicsFixture::Frames;
  using PhysicsFixture::scene;
};

TEST_P(RestingBodyTest, WhatWouldMoveTheBodyStillDoes) {
  const RestCase& c = GetParam();
  // One metre thick and centred at -0.5, so its top is at y = 0, the height the expected positions
  // are measured from.
  SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, FLOOR_LAYER);
  if (c.scene) c.scene(*this, *floor);
  SceneObject* o = scene->CreateObject("Player");
  o->transform().SetPosition(c.start);
  auto* body = o->AddComponent<CharacterBody>();
  Frames(240);
  // These checks guard the meaning of the test: a body that never came to rest would react to the
  // change anyway and prove nothing. The x check also shows that nothing nearby pushed it aside
  // while it settled.
  ASSERT_TRUE(body->IsGrounded());
  ASSERT_NEAR(body->position().x, c.start.x, 1e-3f);
  ASSERT_TRUE(body->IsResting()) << "the body must be at rest before the change";
  const Vec3 before = body->position();
  Frames(30);
  ASSERT_NEAR((body->position() - before).Length(), 0.0f, 1e-4f) << "resting stays put";
  c.change(*this, *body, *floor);
  Frames(c.frames);
  c.expect(*body);
}

void Falls(CharacterBody& b) {
  EXPECT_FALSE(b.IsGrounded());
  EXPECT_LT(b.position().y, -0.1f);
}
// Takes the ground point under the body; the body itself stands its skin width above that.
void StandsAt(CharacterBody& b, Vec3 feet) {
  EXPECT_TRUE(b.IsGrounded());
  EXPECT_NEAR(b.position().x, feet.x, 0.01f);
  EXPECT_NEAR(b.position().y, feet.y + b.skinWidth, 0.01f);
  EXPECT_NEAR(b.position().z, feet.z, 0.01f);
}

// Expected places follow from the boxes. A floor centred at -0.8 has its top at -0.3, and one at
// -0.4 has it at 0.1. The shutter moved to x = 0.2 has its face at 0.1, so the body must end a
// radius to the left of that. The wall's face is at 0.35, which a radius of 0.45 forces back to x
// = -0.1.
const RestCase kCases[] = {
    {"FloorDestroyed", nullptr, [](RestingBodyTest&, CharacterBody&, SceneObject& f) { SceneObject::Destroy(&f); }, 20,
     Falls},
    {"FloorColliderDisabled", nullptr,
     [](RestingBodyTest&, CharacterBody&, SceneObject& f) { f.GetComponent<BoxCollider>()->SetEnabled(false); }, 20,
     Falls},
    {"FloorLayerIgnored", nullptr,
     [](RestingBodyTest&, CharacterBody&, SceneObject&) { PhysicsWorld::Get().IgnoreLayerCollision(0, FLOOR_LAYER); },
     20, Falls},
    {"FloorDrops", nullptr,
     [](RestingBodyTest&, CharacterBody&, SceneObject& f) { f.transform().SetPosition({0, -0.8f, 0}); }, 40,
     [](CharacterBody& b) { StandsAt(b, {0, -0.3f, 0}); }},
    {"FloorRisesIntoTheBody", nullptr,
     [](RestingBodyTest&, CharacterBody&, SceneObject& f) { f.transform().SetPosition({0, -0.4f, 0}); }, 10,
     [](CharacterBody& b) { StandsAt(b, {0, 0.1f, 0}); }},
    {"LiftRises",
     [](RestingBodyTest& t, SceneObject&) {
       SceneObject* lift = t.scene->CreateObject("Lift");
       // Its top is level with the floor at y = 0, so the body settles at the usual height.
       lift->transform().SetPosition({0, -0.05f, 0});
       lift->AddComponent<BoxCollider>()->size = {2, 0.1f, 2};
       lift->AddComponent<Rigidbody>()->SetIsKinematic(true);
     },
     [](RestingBodyTest& t, CharacterBody&, SceneObject&) {
       // Looked up by name, since the scene and change callbacks of a row share no variables.
       Transform& lift = t.scene->Find("Lift")->transform();
       // Ten moves of 0.03 m, each followed by a frame, carry the body up 0.3 m in small steps.
       for (int i = 0; i < 10; ++i) {
         lift.SetPosition(lift.position() + Vec3(0, 0.03f, 0));
         t.Frames(1);
       }
     },
     10, [](CharacterBody& b) { StandsAt(b, {0, 0.3f, 0}); }},
    {"CrateUnderneathIsPushedAway",
     [](RestingBodyTest& t, SceneObject&) {
       // The crate's top is at y = 1, which is why this row starts the body at 1.2 instead of 0.2.
       SceneObject* crate = t.Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
       crate->AddComponent<Rigidbody>()->SetMass(10);
     },
     [](RestingBodyTest& t, CharacterBody&, SceneObject&) {
       // The crate has to slide out without taking the body along: it must come down on the floor
       // at x = 0, within 1 cm.
       t.scene->Find("Crate")->GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
     },
     60, [](CharacterBody& b) { StandsAt(b, {0, 0, 0}); }, {0, 1.2f, 0}},
    {"WallClosesIn",
     [](RestingBodyTest& t, SceneObject&) { t.Box("Shutter", {3, 1, 0}, {0.2f, 2, 4}); },
     [](RestingBodyTest& t, CharacterBody&, SceneObject&) {
       t.scene->Find("Shutter")->transform().SetPosition({0.2f, 1, 0});
     },
     5, [](CharacterBody& b) { EXPECT_LT(b.position().x, 0.1f - b.radius + 1e-3f); }},
    {"CapsuleGrowsAgainstAWall",
     [](RestingBodyTest& t, SceneObject&) { t.Box("Wall", {0.45f, 1, 0}, {0.2f, 2, 4}); },
     [](RestingBodyTest&, CharacterBody& b, SceneObject&) { b.radius = 0.45f; }, 5,
     [](CharacterBody& b) { EXPECT_LT(b.position().x, 0.35f - 0.45f + 1e-3f); }},
    {"MovedByTheGame", nullptr,
     [](RestingBodyTest&, CharacterBody& b, SceneObject&) { b.transform().SetPosition({5, 1, 0}); }, 60,
     [](CharacterBody& b) { StandsAt(b, {5, 0, 0}); }},
    {"Teleported", nullptr,
     [](RestingBodyTest&, CharacterBody& b, SceneObject&) { b.TeleportPosition({-3, 2, 1}, false, false); }, 60,
     [](CharacterBody& b) { StandsAt(b, {-3, 0, 1}); }},
    {"Shoved", nullptr, [](RestingBodyTest&, CharacterBody& b, SceneObject&) { b.SetVelocity({3, 0, 0}); }, 10,
     [](CharacterBody& b) { EXPECT_GT(b.position().x, 0.2f); }},
    {"Walks", nullptr,
     [](RestingBodyTest&, CharacterBody& b, SceneObject&) { b.SetMovementDirection({0, 0, 1}); }, 30,
     [](CharacterBody& b) { EXPECT_GT(b.position().z, 1.0f); }},
    {"Jumps", nullptr, [](RestingBodyTest&, CharacterBody& b, SceneObject&) { b.Jump(); }, 10,
     [](CharacterBody& b) {
       EXPECT_FALSE(b.IsGrounded());
       EXPECT_GT(b.position().y, 0.3f);
     }},
    {"GravityTurnsUp", nullptr,
     [](RestingBodyTest&, CharacterBody&, SceneObject&) { PhysicsWorld::Get().SetGravity({0, 5, 0}); }, 30,
     [](CharacterBody& b) { EXPECT_GT(b.position().y, 0.2f); }},
};

// The row names become part of the test names, so they must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, RestingBodyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

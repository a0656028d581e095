#include <cmath>

#include "PhysicsFixture.h"

using namespace engine;
using physics_test::DT;
using physics_test::PhysicsFixture;
using physics_test::TriggerProbe;

namespace {

// The default body: radius 0.3, height 1.8, skin 1 cm, step 0.3 m, 4 m/s.
class CharacterBodyTest : public PhysicsFixture {
 protected:
  CharacterBody* Spawn(Vec3 feet) {
    SceneObject* o = scene->CreateObject("Player");
    o->transform().SetPosition(feet);
    body = o->AddComponent<CharacterBody>();
    body->FoundGroundHandler.Subscribe([this](Vec3, Vec3) { ++landings; });
    return body;
  }
  // Lets the body settle on the ground.
  void Settle() {
    Frames(30);
    ASSERT_TRUE(body->IsGrounded());
  }
  CharacterBody* body = nullptr;
  int landings = 0;
};

TEST_F(CharacterBodyTest, FallsAndRestsOnTheFloorOneSkinAbove) {
  Floor();
  Spawn({0, 0.5f, 0});
  Frames(60);
  EXPECT_TRUE(body->IsGrounded());
  EXPECT_NEAR(body->position().y, body->skinWidth, 0.004f);
  EXPECT_NEAR(body->transform().position().y, body->skinWidth, 0.004f);
  EXPECT_EQ(body->velocity().y, 0.0f);
  EXPECT_EQ(body->fallingTime(), 0.0f);
  EXPECT_EQ(landings, 1);
  // Resting stays resting: no false airborne frames.
  for (int i = 0; i < 120; ++i) {
    engine.Frame(DT);
    ASSERT_TRUE(body->IsGrounded()) << "frame " << i;
  }
  EXPECT_EQ(landings, 1);
}

TEST_F(CharacterBodyTest, WalkingIntoAWallStopsAndSlidesAtFullTangentialSpeed) {
  Floor();
  Box("Wall", {5.5f, 1, 0}, {1, 2, 40});  // face at x = 5
  Spawn({3, 0.01f, 0});
  Settle();
  body->SetMovementDirection(Vec3(1, 0, -1).Normalized());
  Frames(90);
  const float wallX = 5 - body->radius - body->skinWidth;
  EXPECT_NEAR(body->position().x, wallX, 0.01f);
  const float z0 = body->position().z;
  Frames(60);
  EXPECT_NEAR(body->position().x, wallX, 0.01f);
  // Along the wall the whole tangential part of 4 m/s remains.
  EXPECT_NEAR(z0 - body->position().z, 4 / std::sqrt(2.0f), 0.05f);
  EXPECT_NEAR(body->velocity().x, 0, 1e-3f);
  EXPECT_TRUE(body->IsGrounded());
}

TEST_F(CharacterBodyTest, SpeedFollowsTheDirectionLengthUpToOne) {
  struct Case {
    float length;
    float speed;
  };
  const Case cases[] = {{0.6f, 2.4f}, {1.0f, 4.0f}, {2.0f, 4.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Floor();
    Spawn({0, 0.01f, 0});
    Settle();
    body->SetMovementDirection({0, 0, -c.length});
    Frames(60);
    EXPECT_NEAR(Vec3(body->velocity().x, 0, body->velocity().z).Length(), c.speed, 1e-3f);
    scene = engine.CreateEmptyScene("again");
  }
}

TEST_F(CharacterBodyTest, ClimbsLowStepsButNotHighOnes) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  const Case cases[] = {{0.25f, true}, {0.45f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stepHeight);
    Floor();
    Box("Step", {0, c.stepHeight / 2, -3}, {4, c.stepHeight, 2});  // front face at z = -2
    Spawn({0, 0.01f, 0});
    Settle();
    body->SetMovementDirection({0, 0, -1});
    Frames(60);
    if (c.climbs) {
      EXPECT_LT(body->position().z, -2.5f);
      EXPECT_NEAR(body->position().y, c.stepHeight + body->skinWidth, 0.01f);
      EXPECT_TRUE(body->IsGrounded());
    } else {
      EXPECT_NEAR(body->position().z, -2 + body->radius + body->skinWidth, 0.01f);
      EXPECT_NEAR(body->position().y, body->skinWidth, 0.01f);
    }
    scene = engine.CreateEmptyScene("again");
  }
}

TEST_F(CharacterBodyTest, WalksUpGentleSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case c : {Case{25, true}, Case{65, false}}) {
    SCOPED_TRACE(c.degrees);
    Floor();
    // A 10 m ramp rising towards -Z from z = -2.
    const float a = c.degrees * DEG2RAD;
    SceneObject* ramp = Box("Ramp", {0, 5 * std::sin(a) - 0.1f, -2 - 5 * std::cos(a)}, {4, 0.2f, 10});
    ramp->transform().SetRotation(Quat::Euler(c.degrees, 0, 0));
    Spawn({0, 0.01f, 0});
    Settle();
    body->SetMovementDirection({0, 0, -1});
    Frames(120);
    if (c.climbs) {
      EXPECT_GT(body->position().y, 1.0f);
      EXPECT_TRUE(body->IsGrounded());
    } else {
      EXPECT_LT(body->position().y, body->stepOffset + 0.05f);
    }
    scene = engine.CreateEmptyScene("again");
  }
}

TEST_F(CharacterBodyTest, StaysOnTheLedgeCornerUntilTheCapsuleIsPastIt) {
  Box("Ledge", {0, -0.5f, 0}, {4, 1, 4});  // top at 0, edge at x = 2
  Floor(-3);
  Spawn({1.5f, 0.01f, 0});
  Settle();
  body->SetMovementDirection({1, 0, 0});
  int lastGroundedFrame = -1;
  float lastGroundedX = 0;
  for (int i = 0; i < 40; ++i) {
    engine.Frame(DT);
    if (body->IsGrounded()) {
      lastGroundedFrame = i;
      lastGroundedX = body->position().x;
    }
  }
  // Grounded while the capsule's round bottom still rests on the edge, then it falls.
  EXPECT_GT(lastGroundedX, 2.0f);
  EXPECT_LE(lastGroundedX, 2 + body->radius + 0.07f);
  EXPECT_LT(lastGroundedFrame, 39);
  EXPECT_LT(body->position().y, -0.1f);
}

TEST_F(CharacterBodyTest, JumpAfterWalkingOffAnEdgeDependsOnGraceAndCount) {
  struct Case {
    const char* what;
    float delay;  // seconds after leaving the ground
    int maxCount;
    bool jumps;
  };
  const Case cases[] = {
      {"inside the grace a ground jump", 0.05f, 1, true},
      {"past the grace no ground jump", 0.3f, 1, false},
      {"past the grace the second jump remains", 0.3f, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Box("Ledge", {0, -0.5f, 0}, {4, 1, 4});
    Floor(-20);
    Spawn({1.5f, 0.01f, 0});
    body->jumpMaxCount = c.maxCount;
    Settle();
    body->SetMovementDirection({1, 0, 0});
    while (body->IsGrounded()) engine.Frame(DT);
    const int delayFrames = int(std::lround(c.delay / DT));
    for (int i = 0; i < delayFrames; ++i) engine.Frame(DT);
    ASSERT_LT(body->velocity().y, 0.0f);
    body->Jump();
    Frames(1);
    if (c.jumps) {
      EXPECT_NEAR(body->velocity().y, body->jumpImpulse(), 1e-3f);
    } else {
      EXPECT_LT(body->velocity().y, 0.0f);
    }
    scene = engine.CreateEmptyScene("again");
  }
}

TEST_F(CharacterBodyTest, TwoJumpsThenNothingUntilLanding) {
  Floor();
  Spawn({0, 0.01f, 0});
  Settle();
  auto press = [&] {
    body->Jump();
    Frames(1);
    float vy = body->velocity().y;
    Frames(9);
    body->StopJumping();
    Frames(1);
    return vy;
  };
  EXPECT_NEAR(press(), 5.0f, 1e-3f);
  EXPECT_FALSE(body->IsGrounded());
  EXPECT_NEAR(press(), 5.0f, 1e-3f);  // the mid-air jump
  EXPECT_LT(press(), 5.0f);           // the limit is reached
  EXPECT_EQ(body->jumpCount(), 2);
  // Holding the button after landing does not jump again by itself.
  body->Jump();
  Frames(1);
  Frames(180);
  EXPECT_TRUE(body->IsGrounded());
  EXPECT_EQ(body->jumpCount(), 0);
  body->StopJumping();
  EXPECT_NEAR(press(), 5.0f, 1e-3f);
  // A jump lands back at rest height with one landing event per landing.
  Frames(120);
  EXPECT_NEAR(body->position().y, body->skinWidth, 0.004f);
  EXPECT_EQ(landings, 3);
}

TEST_F(CharacterBodyTest, CannotJumpWhenJumpingIsOff) {
  Floor();
  Spawn({0, 0.01f, 0});
  body->canEverJump = false;
  Settle();
  body->Jump();
  Frames(5);
  EXPECT_TRUE(body->IsGrounded());
  body->SetJumpImpulse(-3);
  EXPECT_EQ(body->jumpImpulse(), 0.0f);
}

TEST_F(CharacterBodyTest, TeleportWithAndWithoutInterpolation) {
  Floor();
  Spawn({0, 0.01f, 0});
  Settle();
  body->TeleportPosition({0, 0.01f, -5}, false, true);
  EXPECT_EQ(body->transform().position().z, -5.0f);
  EXPECT_TRUE(body->IsGrounded());
  // With interpolation the Transform glides there over the next step.
  body->TeleportPosition({0, 0.01f, -6}, true, false);
  EXPECT_EQ(body->transform().position().z, -5.0f);
  EXPECT_EQ(body->position().z, -6.0f);
  Frames(2);
  EXPECT_NEAR(body->transform().position().z, -6.0f, 1e-4f);
  // Game code moving the Transform moves the body.
  body->transform().SetPosition({3, 0.01f, 0});
  Frames(1);
  EXPECT_NEAR(body->position().x, 3.0f, 1e-4f);
}

TEST_F(CharacterBodyTest, RaysAndTriggersSeeTheCapsule) {
  Floor();
  SceneObject* zone = Box("Zone", {0, 1, -3}, {2, 2, 1}, 0, true);
  auto* probe = zone->AddComponent<TriggerProbe>();
  Spawn({0, 0.01f, 0});
  Settle();
  auto hit = world().Raycast({0, 1, 5}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, body);
  EXPECT_NEAR(hit->distance, 5 - body->radius, 1e-3f);
  body->SetMovementDirection({0, 0, -1});
  Frames(90);
  ASSERT_EQ(probe->calls.size(), 2u);
  EXPECT_EQ(probe->calls[0].other, "Player");
}

TEST_F(CharacterBodyTest, HeadAgainstACeilingEndsTheRise) {
  Floor();
  Box("Ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});  // underside at 2.4
  Spawn({0, 0.01f, 0});
  Settle();
  body->Jump();
  float highest = 0;
  for (int i = 0; i < 60; ++i) {
    engine.Frame(DT);
    highest = std::max(highest, body->position().y + body->height);
  }
  EXPECT_LE(highest, 2.4f);
  EXPECT_GT(highest, 2.3f);
  EXPECT_TRUE(body->IsGrounded());
}

}  // namespace

namespace {

TEST_F(CharacterBodyTest, ClosingShutterPushesTheBodyOut) {
  Floor();
  // A shutter slab that slides over the body's place.
  SceneObject* shutter = Box("Shutter", {3, 1, 0}, {0.2f, 2, 4});
  Spawn({0, 0.01f, 0});
  Settle();
  shutter->transform().SetPosition({0.2f, 1, 0});  // 0.1 m into the capsule's side
  Frames(2);
  // Out on the near side, clear of the slab, still standing.
  EXPECT_LE(body->position().x, 0.1f - body->radius + 1e-3f);
  EXPECT_GT(body->position().x, -0.4f);
  EXPECT_TRUE(body->IsGrounded());
  // And it can walk away along the slab as usual.
  body->SetMovementDirection({0, 0, -1});
  Frames(30);
  EXPECT_LT(body->position().z, -1.0f);
}

}  // namespace

namespace {

// The kiosk's serving counter under its low roof: the counter top (0.93 m)
// leaves less room below the roof (2.5 m) than the body is tall, so nobody can
// stand on it. A double jump towards it ends on the floor again, however the
// capsule's round bottom meets the counter's edge on the way down.
TEST_F(CharacterBodyTest, DoubleJumpAgainstACounterUnderALowRoofFallsBackToTheFloor) {
  Floor();
  Box("Counter", {0, 0.465f, 0.5f}, {4, 0.93f, 1});  // front edge at z = 0, top at 0.93
  Box("Roof", {0, 2.6f, 0}, {4, 0.2f, 6});           // underside at 2.5
  for (float start : {-0.6f, -0.9f, -1.2f}) {
    SCOPED_TRACE(start);
    Spawn({0, 0.01f, start});
    Settle();
    body->SetMovementDirection({0, 0, 1});
    body->Jump();
    Frames(12);
    body->StopJumping();
    Frames(1);
    body->Jump();  // the second jump in the air
    Frames(30);
    body->StopJumping();
    int stuck = 0;
    for (int i = 0; i < 180; ++i) {
      engine.Frame(DT);
      if (body->IsGrounded() && body->position().y > 0.3f) ++stuck;
    }
    EXPECT_EQ(stuck, 0) << "stood on the counter's edge at y " << body->position().y;
    EXPECT_NEAR(body->position().y, body->skinWidth, 0.01f) << "back on the floor";
    EXPECT_LT(body->position().z, -body->radius + 0.01f);
    SceneObject::Destroy(&body->gameObject());
    Frames(1);
  }
}

}  // namespace

namespace {

TEST_F(CharacterBodyTest, FallingOutOfTheWorldBringsTheBodyBackWhereItLastStood) {
  Box("Island", {0, -0.5f, 0}, {4, 1, 4});  // nothing around it, edge at x = 2
  Spawn({1, 0.01f, 0});
  Settle();
  body->SetMovementDirection({1, 0, 0});
  while (body->IsGrounded()) engine.Frame(DT);
  body->SetMovementDirection({});
  const Vec3 safe = body->lastSafePosition();
  EXPECT_GT(safe.x, 1.0f);
  EXPECT_LE(safe.x, 2.0f) << "on the island, not its corner";
  float lowest = 0;
  for (int i = 0; i < 240; ++i) {
    engine.Frame(DT);
    lowest = std::min(lowest, body->position().y);
  }
  EXPECT_LT(lowest, body->fallRecoveryHeight + 1) << "it did fall";
  EXPECT_NEAR(body->position().x, safe.x, 1e-3f);
  EXPECT_NEAR(body->position().y, body->skinWidth, 0.01f);
  EXPECT_TRUE(body->IsGrounded());
  EXPECT_EQ(body->velocity().y, 0.0f);
}

}  // namespace

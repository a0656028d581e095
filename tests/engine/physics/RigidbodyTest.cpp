#include <cmath>

#include "PhysicsFixture.h"

using namespace engine;
using physics_test::DT;
using physics_test::PhysicsFixture;

namespace {

class RigidbodyTest : public PhysicsFixture {
 protected:
  SceneObject* Crate(Vec3 pos) {
    SceneObject* o = Box("Crate", pos, {0.4f, 0.4f, 0.4f});
    body = o->AddComponent<Rigidbody>();
    return o;
  }
  Rigidbody* body = nullptr;
};

TEST_F(RigidbodyTest, FallsOntoTheFloorAndRests) {
  Floor();
  SceneObject* crate = Crate({0, 2, 0});
  Frames(30);
  EXPECT_LT(crate->transform().position().y, 1.0f);  // the Transform follows the body
  EXPECT_LT(body->velocity().y, -1.0f);
  Frames(150);
  EXPECT_NEAR(crate->transform().position().y, 0.2f, 0.01f);
  EXPECT_NEAR(body->velocity().Length(), 0.0f, 0.05f);
  EXPECT_TRUE(body->IsSleeping());
}

TEST_F(RigidbodyTest, KinematicWhileHeldThenDynamicAgain) {
  Floor();
  SceneObject* crate = Crate({0, 3, 0});
  Frames(20);
  // Taken into the hand: it stops falling and goes where it is put.
  body->SetIsKinematic(true);
  crate->transform().SetPosition({2, 1.5f, 0});
  Frames(30);
  EXPECT_EQ(crate->transform().position(), Vec3(2, 1.5f, 0));
  EXPECT_EQ(body->velocity(), Vec3());
  auto hit = world().Raycast({2, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, crate);
  EXPECT_NEAR(hit->distance, 3.3f, 1e-3f);
  // Dropped: it falls again and lands.
  body->SetIsKinematic(false);
  Frames(120);
  EXPECT_NEAR(crate->transform().position().y, 0.2f, 0.01f);
  EXPECT_NEAR(crate->transform().position().x, 2.0f, 0.05f);
}

TEST_F(RigidbodyTest, AddedKinematicThenSwitchedStillFalls) {
  SceneObject* crate = Crate({0, 3, 0});
  body->SetIsKinematic(true);
  Frames(10);
  EXPECT_EQ(crate->transform().position().y, 3.0f);
  body->SetIsKinematic(false);
  Frames(30);
  EXPECT_LT(crate->transform().position().y, 2.0f);
}

TEST_F(RigidbodyTest, VelocityForcesAndGravitySwitch) {
  SceneObject* crate = Crate({0, 10, 0});
  body->SetUseGravity(false);
  body->SetVelocity({1, 0, 0});
  Frames(60);
  EXPECT_NEAR(crate->transform().position().x, 1.0f, 0.02f);
  EXPECT_NEAR(crate->transform().position().y, 10.0f, 1e-3f);
  // An impulse of 2 N·s on 1 kg adds 2 m/s.
  body->AddImpulse({0, 0, -2});
  Frames(1);
  EXPECT_NEAR(body->velocity().z, -2.0f, 1e-3f);
  body->SetUseGravity(true);
  Frames(60);
  EXPECT_NEAR(body->velocity().y, -9.81f, 0.2f);
}

TEST_F(RigidbodyTest, GameCodeMovingTheTransformTeleportsTheBody) {
  Floor();
  SceneObject* crate = Crate({0, 0.2f, 0});
  Frames(60);
  crate->transform().SetPosition({5, 2, 0});
  Frames(1);
  EXPECT_NEAR(crate->transform().position().x, 5.0f, 1e-3f);
  EXPECT_GT(crate->transform().position().y, 1.9f);
}

TEST_F(RigidbodyTest, ZeroTimeScaleFreezesPhysics) {
  SceneObject* crate = Crate({0, 5, 0});
  Time::SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(crate->transform().position().y, 5.0f);
  Time::SetTimeScale(1);
  Frames(30);
  EXPECT_LT(crate->transform().position().y, 4.0f);
}

TEST_F(RigidbodyTest, IgnoredLayerPairsFallThrough) {
  SceneObject* floor = Floor();
  floor->layer = 3;
  SceneObject* crate = Crate({0, 1, 0});
  crate->layer = 4;
  world().IgnoreLayerCollision(3, 4);
  Frames(60);
  EXPECT_LT(crate->transform().position().y, -1.0f);
}

TEST_F(RigidbodyTest, MovingStaticColliderWakesWhatRestsOnIt) {
  SceneObject* shelf = Box("Shelf", {0, 1, 0}, {2, 0.2f, 2});
  SceneObject* crate = Crate({0, 1.4f, 0});
  Frames(180);
  ASSERT_TRUE(body->IsSleeping());
  shelf->transform().SetPosition({10, 1, 0});
  Frames(30);
  EXPECT_LT(crate->transform().position().y, 1.0f);
}

TEST_F(RigidbodyTest, BodyUnderATurnedScaledParentSettlesAndSleeps) {
  // Writing the pose back through a parent must not read as game code moving
  // the Transform, or the body would be woken every step.
  Floor();
  SceneObject* shelf = scene->CreateObject("Shelf");
  shelf->transform().SetPosition({1, 0, 1});
  shelf->transform().SetRotation(Quat::Euler(0, 30, 0));
  shelf->transform().SetLocalScale({2, 2, 2});
  SceneObject* crate = scene->CreateObject("Crate", &shelf->transform());
  crate->transform().SetPosition({1, 1.5f, 1});
  crate->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};  // 0.4 m in the world
  body = crate->AddComponent<Rigidbody>();
  Frames(240);
  EXPECT_NEAR(crate->transform().position().y, 0.2f, 0.01f);
  EXPECT_TRUE(body->IsSleeping());
}

TEST_F(RigidbodyTest, DragSlowsTheBodyDown) {
  struct Case {
    float drag;
    float speedAfterOneSecond;
  };
  for (const Case c : {Case{0, 2.0f}, Case{1, 2.0f * std::exp(-1.0f)}, Case{3, 2.0f * std::exp(-3.0f)}}) {
    SCOPED_TRACE(c.drag);
    Crate({0, 10, 0});
    body->SetUseGravity(false);
    body->SetDrag(c.drag);
    body->SetVelocity({2, 0, 0});
    Frames(60);
    EXPECT_NEAR(body->velocity().x, c.speedAfterOneSecond, 0.02f);
    scene = engine.CreateEmptyScene("again");
  }
}

TEST_F(RigidbodyTest, JitteryFramesAtTheStepRateGetOneStepEach) {
  // A 60 Hz display whose frame times are measured up to 3 ms early or late:
  // the error is in each timestamp, so a late frame is followed by a short one.
  double last = 0;
  for (int i = 1; i <= 600; ++i) {
    const double stamp = i * double(DT) + Random::Range(-0.003f, 0.003f);
    const int64_t before = world().stepCount();
    engine.Frame(float(stamp - last));
    last = stamp;
    ASSERT_EQ(world().stepCount() - before, 1) << "frame " << i;
  }
}

TEST_F(RigidbodyTest, StepsAreFixedWhateverTheFrameTime) {
  struct Case {
    float frameTime;
    int frames;
    int64_t steps;
  };
  // 1/60 s steps: a 30 Hz frame takes two, a 120 Hz frame one every other frame;
  // a huge frame is capped.
  const Case cases[] = {{1 / 60.f, 60, 60}, {1 / 30.f, 30, 60}, {1 / 120.f, 120, 60}, {0.3f, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameTime);
    int64_t before = world().stepCount();
    for (int i = 0; i < c.frames; ++i) engine.Frame(c.frameTime);
    EXPECT_EQ(world().stepCount() - before, c.steps);
  }
}

}  // namespace

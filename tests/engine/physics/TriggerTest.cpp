#include "PhysicsFixture.h"

using namespace engine;
using physics_test::DT;
using physics_test::PhysicsFixture;
using physics_test::TriggerProbe;

namespace {

// A 1 m trigger box spanning x 1.5..2.5 and a 0.5 m kinematic box that the
// test moves 5 cm a frame along +X, starting off the grid of touching points.
class TriggerTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    zone = Box("Zone", {2, 0, 0}, {1, 1, 1}, 0, true);
    zoneProbe = zone->AddComponent<TriggerProbe>();
    mover = Box("Mover", {0.02f, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto* rb = mover->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    moverProbe = mover->AddComponent<TriggerProbe>();
  }
  // Moves the mover to x before each frame; returns the x of each frame.
  void RunTo(float lastX) {
    for (float x = 0.02f; x <= lastX + 1e-4f; x += 0.05f) {
      mover->transform().SetPosition({x, 0, 0});
      xAtFrame[engine.time().frameCount + 1] = x;
      engine.Frame(DT);
    }
  }
  float XOf(const TriggerProbe::Call& c) { return xAtFrame[c.frame]; }

 public:
  SceneObject* zone = nullptr;
  SceneObject* mover = nullptr;
  TriggerProbe* zoneProbe = nullptr;
  TriggerProbe* moverProbe = nullptr;
  std::map<int64_t, float> xAtFrame;
};

TEST_F(TriggerTest, EnterAndExitComeOnTheFrameTheShapesMeetAndPart) {
  RunTo(3.5f);
  ASSERT_EQ(zoneProbe->calls.size(), 2u);
  // Touching starts once the mover's right face (x + 0.25) passes 1.5 and ends
  // once its left face (x - 0.25) passes 2.5.
  EXPECT_TRUE(zoneProbe->calls[0].enter);
  EXPECT_NEAR(XOf(zoneProbe->calls[0]), 1.27f, 1e-3f);
  EXPECT_FALSE(zoneProbe->calls[1].enter);
  EXPECT_NEAR(XOf(zoneProbe->calls[1]), 2.77f, 1e-3f);
  EXPECT_EQ(zoneProbe->calls[0].other, "Mover");
  // The other side hears the same, naming the trigger.
  ASSERT_EQ(moverProbe->calls.size(), 2u);
  EXPECT_EQ(moverProbe->calls[0].other, "Zone");
  EXPECT_EQ(moverProbe->calls[0].frame, zoneProbe->calls[0].frame);
  EXPECT_EQ(moverProbe->calls[1].frame, zoneProbe->calls[1].frame);
}

TEST_F(TriggerTest, ExitFiresWhenEitherSideLeavesTheWorld) {
  struct Case {
    const char* what;
    std::function<void(TriggerTest&)> leave;
    // The side that left still hears it unless it is being destroyed.
    bool zoneHearsIt, moverHearsIt;
  };
  const Case cases[] = {
      {"mover's collider disabled", [](TriggerTest& t) { t.mover->GetComponent<BoxCollider>()->SetEnabled(false); },
       true, true},
      {"mover deactivated", [](TriggerTest& t) { t.mover->SetActive(false); }, true, true},
      {"mover destroyed", [](TriggerTest& t) { SceneObject::Destroy(t.mover); }, true, false},
      {"zone destroyed", [](TriggerTest& t) { SceneObject::Destroy(t.zone); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    scene = engine.CreateEmptyScene("again");
    SetUp();
    mover->transform().SetPosition({2, 0, 0});
    Frames(1);
    ASSERT_EQ(zoneProbe->Count(true), 1);
    c.leave(*this);
    Frames(1);
    if (c.zoneHearsIt) EXPECT_EQ(zoneProbe->Count(false), 1);
    if (c.moverHearsIt) EXPECT_EQ(moverProbe->Count(false), 1);
    EXPECT_EQ(world().TriggerPairCount(), 0u);
    Frames(2);  // nothing more arrives
    if (c.zoneHearsIt) EXPECT_EQ(zoneProbe->calls.size(), 2u);
  }
}

TEST_F(TriggerTest, StaticCollidersAndIgnoredLayersNeverTrigger) {
  // A static wall through the zone is no visitor.
  Box("Wall", {2, 0, 0}, {0.2f, 3, 3});
  Frames(3);
  EXPECT_TRUE(zoneProbe->calls.empty());
  // The layer matrix applies to triggers too.
  mover->layer = 8;
  world().IgnoreLayerCollision(0, 8);
  mover->transform().SetPosition({2, 0, 0});
  Frames(3);
  EXPECT_TRUE(zoneProbe->calls.empty());
  world().IgnoreLayerCollision(0, 8, false);
  Frames(1);
  EXPECT_EQ(zoneProbe->Count(true), 1);
}

TEST_F(TriggerTest, CallbacksMayDeactivateWhatTheyTouch) {
  // Deactivating the visitor from inside its enter callback: it still gets its
  // exit once, and nothing is delivered twice.
  zoneProbe->onCall = [this](bool enter, Collider& other) {
    if (enter) other.gameObject().SetActive(false);
  };
  mover->transform().SetPosition({2, 0, 0});
  Frames(3);
  EXPECT_EQ(zoneProbe->Count(true), 1);
  EXPECT_EQ(zoneProbe->Count(false), 1);
  EXPECT_EQ(world().TriggerPairCount(), 0u);
}

TEST_F(TriggerTest, DynamicBodyFallingThroughIsSeen) {
  SceneObject* ball = scene->CreateObject("Ball");
  ball->transform().SetPosition({2, 3, 0});
  ball->AddComponent<SphereCollider>()->radius = 0.1f;
  ball->AddComponent<Rigidbody>();
  Frames(60);
  ASSERT_EQ(zoneProbe->calls.size(), 2u);
  EXPECT_EQ(zoneProbe->calls[0].other, "Ball");
  EXPECT_TRUE(zoneProbe->calls[0].enter);
  EXPECT_FALSE(zoneProbe->calls[1].enter);
}

TEST_F(TriggerTest, BodyWithOnlyATriggerFallsThroughAndIsSeen) {
  Floor(-1);
  SceneObject* ghost = scene->CreateObject("Ghost");
  ghost->transform().SetPosition({2, 3, 0});
  auto* sphere = ghost->AddComponent<SphereCollider>();
  sphere->radius = 0.2f;
  sphere->isTrigger = true;
  ghost->AddComponent<Rigidbody>();
  Frames(90);
  EXPECT_LT(ghost->transform().position().y, -2.0f);  // no floor stops a trigger
  ASSERT_EQ(zoneProbe->calls.size(), 2u);
  EXPECT_EQ(zoneProbe->calls[0].other, "Ghost");
}

}  // namespace

// The route guide: the flowing line from the player to a target, closing by
// itself on arrival when asked to, and the rules of stopping and replacing it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Engine.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/visitors/PathToObjectFinder.h"

namespace {

using namespace engine;

constexpr float DT = 1.0f / 60;

// The log is declared before the engine, so it captures from the engine's construction to its
// destruction. The scene comes after the engine that creates it. Keep this order, since members
// are built from top to bottom.
struct PathToObjectFinderTest : ::testing::Test {
  LogCapture log;
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("route", 1);
  LineRenderer* line = nullptr;
  PathToObjectFinder* guide = nullptr;
  FirstPersonCharacter* player = nullptr;
  Transform* target = nullptr;

  PathToObjectFinderTest() {
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    // A fixed seed keeps any random choices the same from run to run.
    Random::Seed(3);
    SceneObject* floor = scene->CreateObject("Floor");
    // A box 1 high centred at -0.5 has its top at y = 0, just under the player's start at 0.05.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {100, 1, 100};
    // The line starts disabled, so a test that finds it on knows that DrawPath() did it. The
    // "_lineRenderer" reference points back to the guide's own object.
    SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [{"id": "guide", "name": "Guide", "components": [
        {"type": "LineRenderer", "enabled": false},
        {"type": "PathToObjectFinder", "_lineRenderer": "guide", "_speed": 0.05}]}]})"),
                              "route-fixture.json");
    SceneObject* g = scene->Find("Guide");
    line = g->GetComponent<LineRenderer>();
    guide = g->GetComponent<PathToObjectFinder>();
    SceneObject* body = scene->CreateObject("Player");
    body->transform().SetPosition({0, 0.05f, 0});
    player = body->AddComponent<FirstPersonCharacter>();
    // The guide needs the player before the first route, because the line starts at the player and
    // arrival is measured from there.
    guide->SuscribeToPlayer(player);
    target = &scene->CreateObject("Target")->transform();
    target->SetPosition({6, 0, -4});
    engine.Frame(DT);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(DT);
  }
  // The guide only notices a new position when frames run, so two follow the teleport before the
  // caller checks anything.
  void PlayerTo(Vec3 p) {
    player->TeleportPosition(p, false, true);
    Frames(2);
  }
  Vec3 feet() const { return player->transform().position(); }
};

TEST_F(PathToObjectFinderTest, LineFlowsFromThePlayerToTheTargetAndClosesOnArrival) {
  guide->DrawPath(target, true);
  EXPECT_TRUE(guide->lineRendedererEnabled());
  Frames(1);
  // The starting offset is taken after one frame, so the next ten are all full steps: 10 * 0.05
  // lowers it by 0.5. The step is per frame and isn't scaled by DT.
  float offset = line->material.mainTextureOffset.x;
  Frames(10);
  EXPECT_NEAR(line->material.mainTextureOffset.x, offset - 10 * 0.05f, 1e-4f) << "the pattern flows each frame";
  ASSERT_EQ(line->positionCount(), 2);
  // Both ends are drawn 0.75 above the ground positions, here over the player's feet and below
  // over the target.
  EXPECT_LT(Distance(line->GetPosition(0), feet() + Vec3{0, 0.75f, 0}), 1e-3f);
  EXPECT_LT(Distance(line->GetPosition(1), target->position() + Vec3{0, 0.75f, 0}), 1e-3f);
  target->SetPosition({-5, 0, 3});
  Frames(1);
  EXPECT_LT(Distance(line->GetPosition(1), Vec3{-5, 0.75f, 3}), 1e-3f) << "follows a moving target";

  // 0.5 off on both x and z, about 0.71 from the target and so inside 1.5.
  PlayerTo({-4.5f, 0.05f, 2.5f});
  EXPECT_FALSE(guide->lineRendedererEnabled()) << "closed within 1.5 of the target";
}

TEST_F(PathToObjectFinderTest, WithoutAutoCloseTheLineStaysUntilStopped) {
  guide->DrawPath(target, false);
  // Again about 0.71 from the target, where a closing route would end. The 30 frames give it time
  // to do so by mistake.
  PlayerTo({5.5f, 0.05f, -3.5f});
  Frames(30);
  EXPECT_TRUE(guide->lineRendedererEnabled());
  guide->StopDrawPath();
  EXPECT_FALSE(guide->lineRendedererEnabled());
}

TEST_F(PathToObjectFinderTest, PointAlreadyReachedSwitchesTheLineOnAndOffInOneCall) {
  // The point is about 0.71 from the player at the origin, so it counts as reached already. No
  // frame runs before the check: arrival is tested inside the call.
  guide->DrawPath(Vec3{0.5f, 0, 0.5f}, true);
  EXPECT_FALSE(guide->lineRendedererEnabled());
  // A far point keeps it on, and the point form also closes on arrival.
  guide->DrawPath(Vec3{8, 0, 8}, true);
  Frames(5);
  EXPECT_TRUE(guide->lineRendedererEnabled());
  PlayerTo({7.5f, 0.05f, 7.5f});
  EXPECT_FALSE(guide->lineRendedererEnabled());
}

TEST_F(PathToObjectFinderTest, StoppingNothingAndDrawingToNothingLeaveTheLineAlone) {
  // The line is switched on directly, without a route. StopDrawPath() must only switch off a line
  // that a running route put on.
  line->SetEnabled(true);  // a line left on
  guide->StopDrawPath();
  EXPECT_TRUE(guide->lineRendedererEnabled());
  line->SetEnabled(false);

  guide->DrawPath(target, false);
  Frames(3);
  guide->DrawPath(nullptr, true);
  Frames(3);
  EXPECT_TRUE(guide->lineRendedererEnabled()) << "a missing target changes nothing";
  // A new route replaces the running one.
  guide->DrawPath(Vec3{-8, 0, 0}, false);
  Frames(2);
  // The end lies over the new point, so the earlier target no longer moves the line.
  EXPECT_LT(Distance(line->GetPosition(1), Vec3{-8, 0.75f, 0}), 1e-3f);
}

}  // namespace

/*
 * Spawns and destroys the offline player through a PlayerFactory in a small mobile scene with a
 * floor and a tilted spawn point. The fixture subscribes to both factory events, so a test
 * compares what the events delivered with what the factory and LinkToPlayerInScene report. Event
 * order matters here: the destroy handler looks up the player while it runs, which records whether
 * the body was still there. Failed spawns must return null, log an error, raise no spawn event and
 * leave no child under the spawn point.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/player/FSMExample.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/player/PlayerFactory.h"
#include "tests/game/player/ControlsFixture.h"

using namespace controls_test;

namespace {
struct PlayerFactoryTest : ControlsFixture {
  PlayerFactory* factory = nullptr;
  Transform* spawn = nullptr;
  std::vector<FirstPersonCharacter*> spawned;
  int destroyed = 0;
  std::vector<bool> playerAtDestroy;  // whether the body still existed when the event was raised

  void SetUp() override {
    Build(Platform::Mobile);
    SceneObject* floor = scene->CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    // The box is 1 high and centred at y = -0.5, so its top face is at y = 0, the height the body
    // is expected to stand at.
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    SceneObject* point = scene->CreateObject("TutorialSpawn");
    point->transform().SetPosition({3, 0, -4});
    // Facing +X (a quarter turn to the right of -Z), tilted a little downwards.
    point->transform().SetRotation(Quat::LookRotation(Vec3{1, -0.2f, 0}.Normalized()));
    spawn = &point->transform();
    factory = scene->CreateObject("Factory")->AddComponent<PlayerFactory>();
    factory->SetTemplate({"templates/player.json"});
    factory->PlayerSpawnHandler.Subscribe([this](FirstPersonCharacter* b) { spawned.push_back(b); });
    // Samples the player at the moment of the event. Checking after DestroyPlayer returns could
    // not tell whether the event came before or after the removal.
    factory->PlayerDestroyHandler.Subscribe([this] {
      ++destroyed;
      playerAtDestroy.push_back(LinkToPlayerInScene::Player() != nullptr);
    });
  }
};
}  // namespace

TEST_F(PlayerFactoryTest, SpawnPublishesTheBodyOnceAtTheSpawnPointFacingItsForward) {
  FirstPersonCharacter* body = factory->SpawnOfflinePlayer(spawn, "");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(LinkToPlayerInScene::Player(), body);
  EXPECT_EQ(factory->currentPlayer(), body);
  // A count of exactly one catches a spawn that publishes the body twice, which the pointer checks
  // alone would miss.
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0], body);

  EXPECT_EQ(body->transform().parent(), spawn) << "a child of the spawn point";
  Vec3 p = body->transform().position();
  EXPECT_NEAR(Distance(p, {3, 0, -4}), 0, 1e-4f);
  // The spawn point looks along (1, -0.2, 0). The body must keep only the heading: x near 1 and y
  // near 0, not the downward tilt.
  Vec3 f = body->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-4f) << "faces the spawn point's forward";
  EXPECT_NEAR(f.y, 0, 1e-4f) << "and stands upright";

  // The template: the state machine is built and the camera sits at eye height, tagged as the main camera.
  ASSERT_NE(body->fsmExample(), nullptr);
  EXPECT_NE(body->fsmExample()->fsm(), nullptr);
  EXPECT_NE(body->gameObject().GetComponent<FirstPersonCharacterLookInput>(), nullptr);
  Camera* cam = body->gameObject().GetComponentInChildren<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject().tag, "MainCamera");
  EXPECT_EQ(Camera::main(), cam);
  // Measured from the body's own height, so the check holds wherever the spawn point is placed.
  EXPECT_NEAR(cam->transform().position().y - p.y, 1.6f, 1e-4f);

  // Gives the body time to settle on the floor before its grounded state is read.
  Frames(30);
  EXPECT_TRUE(body->IsGrounded()) << "stands on the floor";
  EXPECT_NEAR(body->position().y, 0, 0.05f);
}

TEST_F(PlayerFactoryTest, DestroyRaisesItsEventThenRemovesTheBody) {
  FirstPersonCharacter* body = factory->SpawnOfflinePlayer(spawn);
  ASSERT_NE(body, nullptr);
  factory->DestroyPlayer();
  EXPECT_EQ(destroyed, 1);
  // Lets a removal that is put off to the end of the frame finish before the lookups are checked.
  Frame();
  EXPECT_EQ(LinkToPlayerInScene::Player(), nullptr) << "a destroyed body reads as no player";
  EXPECT_EQ(factory->currentPlayer(), nullptr);
  factory->DestroyPlayer();
  EXPECT_EQ(destroyed, 2) << "raised even with no body";
  EXPECT_EQ(playerAtDestroy, (std::vector<bool>{true, false})) << "raised before the body goes";
}

TEST_F(PlayerFactoryTest, BadTemplatesAndMissingSpawnPointsAreReported) {
  struct Case {
    const char* what;
    std::string tmpl;
    bool withSpawn;
    const char* error;
  };
  const Case cases[] = {
      {"no spawn point", "templates/player.json", false, "SpawnOfflinePlayer: no spawn point"},
      {"template not set", "", true, "_offlinePlayerTemplate is not set"},
      {"template missing", "templates/no_such_player.json", true, "templates/no_such_player.json"},
      {"not a player", "templates/street_lamp.json", true,
       "templates/street_lamp.json: the template's root has no FirstPersonCharacter"},
  };
  for (const Case& c : cases) {
    factory->SetTemplate({c.tmpl});
    LogCapture log;
    // Both the return value and the log are checked, since a null alone would not say which cause
    // was reported. The destroy and spawn lists start empty for each test, so one stray event from
    // an earlier case still fails a later one.
    EXPECT_EQ(factory->SpawnOfflinePlayer(c.withSpawn ? spawn : nullptr), nullptr) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.what;
    EXPECT_TRUE(spawned.empty()) << c.what;
  }
  // A half-built body may only leave the hierarchy when a frame ends, so the children are counted
  // after one.
  Frame();
  EXPECT_EQ(spawn->childCount(), 0) << "nothing half-made is left behind";
}

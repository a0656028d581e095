// The creature under the ground: one height and one pose per stage, on a small
// fixture and on the creature the main scene places in the street.
#include "game/visitors/EnemyUnderGround.h"
#include "tests/game/visitors/ThreatsFixture.h"

using namespace threats_test;

namespace {
const std::vector<float> HEIGHTS{0.0f, -0.5f, -1.0f, -1.4f, -1.8f, -2.2f};

std::string Creature(int poses) {
  std::string j = R"({"objects": [{"id": "creature", "name": "Creature", "transform": {"position": [1, -3, 7]},
     "components": [{"type": "EnemyUnderGround", "_enemyStadiesHight": [0, -0.5, -1, -1.4, -1.8, -2.2],
                     "_enemiePoses": [)";
  for (int i = 0; i < poses; ++i) j += (i ? ", \"pose" : "\"pose") + std::to_string(i) + "\"";
  j += R"(]}], "children": [)";
  for (int i = 0; i < poses; ++i)
    j += (i ? ", " : "") + std::string(R"({"id": "pose)") + std::to_string(i) + R"(", "name": "Pose)" +
         std::to_string(i) + R"("})";
  return j + "]}]}";
}

struct EnemyUnderGroundTest : ThreatsFixture {
  EnemyUnderGround* creature = nullptr;
  void Make(int poses) {
    Load(Creature(poses));
    creature = Get<EnemyUnderGround>("Creature");
  }
  std::vector<int> ActivePoses() const {
    std::vector<int> r;
    for (Transform* c : creature->transform().children())
      if (c->gameObject().activeSelf()) r.push_back(std::stoi(c->gameObject().name.substr(4)));
    return r;
  }
};
}  // namespace

TEST_F(EnemyUnderGroundTest, EachStageSetsItsHeightAndShowsOnlyItsPose) {
  Make(6);
  // Out of order on purpose: a stage never depends on the one before.
  for (int stage : {5, 3, 0, 4, 1, 2, 5}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    creature->SetEnemyHight(stage);
    Vec3 p = creature->transform().localPosition();
    EXPECT_FLOAT_EQ(p.y, HEIGHTS[stage]) << "at once, not over frames";
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.z, 7);
    EXPECT_EQ(ActivePoses(), std::vector<int>{stage});
  }
  Frames(5);
  EXPECT_FLOAT_EQ(creature->transform().localPosition().y, HEIGHTS[5]) << "and it stays there";
}

TEST_F(EnemyUnderGroundTest, AStageWithoutAPoseShowsNone) {
  Make(4);
  creature->SetEnemyHight(5);
  EXPECT_FLOAT_EQ(creature->transform().localPosition().y, HEIGHTS[5]);
  EXPECT_TRUE(ActivePoses().empty());
}

TEST_F(EnemyUnderGroundTest, AStageWithoutAHeightIsAnErrorAndChangesNothing) {
  Make(6);
  creature->SetEnemyHight(2);
  for (int bad : {-1, 6}) {
    log.Clear();
    creature->SetEnemyHight(bad);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no height for stage " + std::to_string(bad)));
    EXPECT_FLOAT_EQ(creature->transform().localPosition().y, HEIGHTS[2]);
    EXPECT_EQ(ActivePoses(), std::vector<int>{2});
  }
}

// The creature of the main scene is the lives display: a height and a pose for
// every stage from 0 to five lives, rising as the lives go.
TEST_F(EnemyUnderGroundTest, TheStreetCreatureRisesStageByStageWithAPoseForEach) {
  SceneLoader::LoadInto(*scene, "scenes/main/threats.json");
  auto* street = scene->FindComponent<EnemyUnderGround>();
  ASSERT_NE(street, nullptr);
  ASSERT_EQ(street->stageCount(), 6);
  float previous = 1e9f;
  for (int stage = 0; stage <= 5; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    street->SetEnemyHight(stage);
    float y = street->transform().localPosition().y;
    EXPECT_LT(y, previous) << "more lives, deeper in the ground";
    previous = y;
    int shown = 0;
    for (Transform* c : street->transform().children())
      if (c->gameObject().name.rfind("Pose", 0) == 0 && c->gameObject().activeSelf()) ++shown;
    EXPECT_EQ(shown, 1);
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "no height for stage"));
}

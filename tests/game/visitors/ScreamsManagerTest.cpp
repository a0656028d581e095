// The screamer timer: nothing while disabled, a figure 60 s after it is
// switched on, and no next count until that figure has been put away.
#include <map>

#include "engine/render/SkinnedModelRenderer.h"
#include "game/visitors/Scream.h"
#include "game/visitors/ScreamsManager.h"
#include "tests/game/visitors/ThreatsFixture.h"

using namespace threats_test;

namespace {
// Watches a timer bring figures out of a list, judging it only by which figures are active. Three
// inactive figures and a switched-off manager share one scene, so a test chooses when the count
// begins. Each wait runs until some figure is out; the test then plays its fright or deactivates
// it, which lets the next count start. A last test plays the frights of the main scene's own
// figures by hand.
std::string Figure(const std::string& id, int x) {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": false, "transform": {"position": [)" +
         std::to_string(x) + R"(, 0, 8]}, "components": [{"type": "Scream", "_head": ")" + id +
         R"(Head", "_addToPositionForMove": [0, 0, -3], "_moveTime": 1}],
      "children": [{"id": ")" +
         id + R"(Head", "name": "Head"}]})";
}

struct ScreamsManagerTest : ThreatsFixture {
  ScreamsManager* manager = nullptr;
  std::vector<Scream*> figures;

  ScreamsManagerTest() {
    Load(R"({"objects": [)" + Figure("A", -4) + "," + Figure("B", 0) + "," + Figure("C", 4) +
         R"(, {"name": "Screams", "components": [{"type": "ScreamsManager", "enabled": false,
               "_allScreams": ["A", "B", "C"]}]}]})");
    manager = Get<ScreamsManager>("Screams");
    for (const char* id : {"A", "B", "C"}) figures.push_back(Get<Scream>(id));
  }
  int OutCount() const {
    int n = 0;
    for (Scream* f : figures) n += f->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
  // Returns the first active figure in list order, or null when none is out. It names the one
  // figure out only while OutCount is 1.
  Scream* Out() const {
    for (Scream* f : figures)
      if (f->gameObject().activeSelf()) return f;
    return nullptr;
  }
  // Time is measured from this call, so it gives a count's length only if no figure is out yet;
  // otherwise the condition holds from the start.
  float SecondsUntilOut(float limit) {
    return SecondsUntil([&] { return OutCount() > 0; }, limit);
  }
};
}  // namespace

TEST_F(ScreamsManagerTest, NothingComesWhileTheManagerIsSwitchedOff) {
  Seconds(150);
  EXPECT_EQ(OutCount(), 0);
}

TEST_F(ScreamsManagerTest, TheFirstFigureComesSixtySecondsAfterSwitchingOn) {
  // These 20 s must not count: if they did, the figure would come 40 s after switching on, not 60.
  Seconds(20);  // the tutorial is still running
  manager->SetEnabled(true);
  float first = SecondsUntilOut(120);
  EXPECT_NEAR(first, 60, 0.1f);
  EXPECT_EQ(OutCount(), 1);
  EXPECT_TRUE(manager->screamIsPlayed());
}

TEST_F(ScreamsManagerTest, AFigureNeverLookedAtStaysOutAndHoldsBackTheNext) {
  manager->SetEnabled(true);
  ASSERT_GT(SecondsUntilOut(70), 0);
  Scream* first = Out();
  // Five full counts long, so a timer still running would have had time to bring out or swap
  // figures.
  Seconds(300);
  EXPECT_EQ(OutCount(), 1);
  EXPECT_EQ(Out(), first);
  EXPECT_EQ(manager->timerForScream(), 0) << "the count does not run while a figure is out";

  // Looked at: it plays (1.5 s turn + 1 s lunge), is put away, and only then does the count start.
  first->Play();
  float gone = SecondsUntil([&] { return OutCount() == 0; }, 5);
  EXPECT_NEAR(gone, 2.5f, 0.1f);
  // Measured from the moment the figure is gone, so about 60 s means a fresh count, not the rest
  // of one begun during the fright.
  float next = SecondsUntilOut(120);
  EXPECT_NEAR(next, 60, 0.2f);
}

TEST_F(ScreamsManagerTest, EveryFigureIsDrawnAndOneMayComeTwiceInARow) {
  manager->SetEnabled(true);
  std::map<Scream*, int> picks;
  bool repeated = false;
  // Null cannot match the first figure drawn, so round 0 never counts as a repeat.
  Scream* previous = nullptr;
  for (int round = 0; round < 24; ++round) {
    ASSERT_GT(SecondsUntilOut(70), 0) << "round " << round;
    Scream* out = Out();
    picks[out] += 1;
    repeated = repeated || out == previous;
    previous = out;
    // Put away without the fright: the manager only watches whether the figure is still out.
    out->gameObject().SetActive(false);
  }
  // The seed set in ThreatsWorld makes the draws repeatable. With even draws, 24 rounds without a
  // repeat would have a chance of (2/3)^23, roughly 1 in 11,000.
  EXPECT_EQ(picks.size(), 3u) << "every figure of the list is drawn";
  EXPECT_TRUE(repeated) << "with 24 draws from 3 (seeded), the same figure comes twice in a row";
}

TEST_F(ScreamsManagerTest, AnEmptyListIsReportedAndTheCountGoesOn) {
  // This manager is not switched off in its JSON, so it counts from the load, while the fixture's
  // own stays off and cannot bring out a figure.
  Load(R"({"objects": [{"name": "Empty", "components": [{"type": "ScreamsManager",
      "_allScreams": []}]}]})");
  auto* empty = Get<ScreamsManager>("Empty");
  Seconds(61);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no screamer figures"));
  // With nothing brought out, the manager must not be left waiting for a figure to be put away.
  EXPECT_FALSE(empty->screamIsPlayed());
}

// The main scene's figures: each is wired to its model's head and comes back where it stood.
TEST_F(ScreamsManagerTest, TheSceneFiguresTurnTheirHeadsLungeAndComeBack) {
  SceneLoader::LoadInto(*scene, "scenes/main/threats.json");
  Frames(1);
  SceneObject* managerObject = scene->Find("ScreamsManager");
  ASSERT_NE(managerObject, nullptr);
  auto* sceneManager = managerObject->GetComponent<ScreamsManager>();
  ASSERT_FALSE(sceneManager->enabled()) << "off until the tutorial switches it on";
  std::vector<Scream*> sceneFigures;
  for (const char* name : {"ScreamerBehindLamp", "ScreamerAtFarWindow", "ScreamerByBackDoor"}) {
    SceneObject* o = scene->Find(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_FALSE(o->activeSelf()) << name << " waits in the pool";
    sceneFigures.push_back(o->GetComponent<Scream>());
  }
  for (Scream* f : sceneFigures) {
    SCOPED_TRACE(f->gameObject().name);
    Transform* body = f->transform().Find("Body");
    ASSERT_NE(body, nullptr);
    auto* model = body->gameObject().GetComponent<SkinnedModelRenderer>();
    ASSERT_NE(model, nullptr);
    f->Enable();
    Frames(1);
    ASSERT_NE(model->loadedModel(), nullptr);
    const int head = model->loadedModel()->FindNode("head");
    ASSERT_GE(head, 0);
    // Read from the figure instead of written here, so moving it in the scene file does not break
    // the test.
    const Vec3 start = f->transform().position();
    // How far the head has turned: the angle between its two orientations.
    auto axes = [&] {
      const Mat4& m = model->NodeMatrix(head);
      // Normalizing removes any scale in the node matrix, leaving the dot products below as plain
      // cosines. The axes are returned by value, so the first set stays as it was while the model
      // moves on.
      return std::array<Vec3, 3>{m.MultiplyVector({1, 0, 0}).Normalized(), m.MultiplyVector({0, 1, 0}).Normalized(),
                                 m.MultiplyVector({0, 0, 1}).Normalized()};
    };
    const auto before = axes();
    f->Play();
    // Just short of the 1.5 s turn, so the head is measured before the lunge begins.
    Seconds(1.4f);
    const auto after = axes();
    // The sum is the trace of the rotation between the two poses, 1 + 2 cos(angle). A 90 degree
    // turn about Y gives 0 + 1 + 0 = 1, then (1 - 1) / 2 = 0, and acos gives 90 degrees. The clamp
    // keeps rounding from pushing acos out of its range.
    float trace = Dot(before[0], after[0]) + Dot(before[1], after[1]) + Dot(before[2], after[2]);
    float turned = std::acos(std::clamp((trace - 1) / 2, -1.0f, 1.0f)) * RAD2DEG;
    EXPECT_GT(turned, 20) << "the head turns";
    // 4.4 s since Play, which leaves 2.9 s for the lunge after the turn; a scene figure with a
    // longer _moveTime would still be out here.
    Seconds(3);
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_NEAR(Distance(f->transform().position(), start), 0, 1e-4f);
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "has no head"));
}

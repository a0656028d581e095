// The visitor spawner: the fixed first visitor, the drawn orders and flags,
// the timing of the cycle and its freezing while time stands still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/visitors/VisitorLook.h"
#include "tests/game/visitors/VisitorsFixture.h"

namespace visitors_test {
namespace {

// A step of exactly a quarter second keeps the clock on whole seconds, so the
// waits can be read off exactly; the walks do not matter for the draws.
constexpr float QUARTER = 0.25f;

// Runs until a visitor is present; returns the seconds waited, or -1.
float WaitForVisitor(VisitorsWorld& w, float limit = 20) {
  return w.SecondsUntil([&] { return w.client() != nullptr; }, limit);
}

bool IsOrderedSubsetOfVariants(const std::vector<std::string>& order) {
  static const std::vector<std::string> variants{"Cola", "Coffee", "Shawarma"};
  size_t at = 0;
  for (const std::string& name : order) {
    while (at < variants.size() && variants[at] != name) ++at;
    if (at == variants.size()) return false;
    ++at;  // each entry at most once
  }
  return true;
}

TEST(HumansSpawnerTest, ChancesDecideMonstersAndQuestionsButNeverTheFirstVisitor) {
  struct Case {
    int enemy, question;
  } cases[] = {{0, 0}, {100, 100}, {0, 100}, {100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("enemy " + std::to_string(c.enemy) + "%, question " + std::to_string(c.question) + "%");
    VisitorsWorld w(R"(, "_chanceToSpawnEnemy": )" + std::to_string(c.enemy) + R"(, "_chanceToQuestionDialog": )" +
                        std::to_string(c.question),
                    QUARTER);
    ASSERT_GE(WaitForVisitor(w), 0);
    Human* first = w.client();
    EXPECT_EQ(first->WantToBuy, std::vector<std::string>{"Shawarma"});
    EXPECT_FALSE(first->isEnemy());
    EXPECT_FALSE(first->haveQuestionDialog());
    for (int i = 0; i < 25; ++i) {
      w.spawner()->RemoveHuman();
      ASSERT_GE(WaitForVisitor(w), 0);
      Human* h = w.client();
      EXPECT_EQ(h->isEnemy(), c.enemy == 100) << "visitor " << i + 2;
      EXPECT_EQ(h->haveQuestionDialog(), c.question == 100) << "visitor " << i + 2;
    }
  }
}

TEST(HumansSpawnerTest, OrdersAreNeverEmptyNorRepeatedAndKeepTheListOrder) {
  VisitorsWorld w(R"(, "_chanceToSpawnEnemy": 50)", QUARTER);
  ASSERT_GE(WaitForVisitor(w), 0);
  std::set<std::vector<std::string>> seen;
  for (int i = 0; i < 60; ++i) {
    w.spawner()->RemoveHuman();
    ASSERT_GE(WaitForVisitor(w), 0);
    const auto& order = w.client()->WantToBuy;
    EXPECT_FALSE(order.empty());
    EXPECT_TRUE(IsOrderedSubsetOfVariants(order)) << "visitor " << i + 2;
    seen.insert(order);
  }
  // Every one of the seven possible orders turns up in sixty visitors.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(HumansSpawnerTest, FirstVisitorAfterOneSecondThenFiveToFourteenWholeSecondsAfterEachRemoval) {
  {
    VisitorsWorld w("");  // 1/60 s steps
    // The fixture's first frame has already run.
    float first = WaitForVisitor(w, 3) + w.dt;
    EXPECT_NEAR(first, 1.0f, 1.5f * w.dt);
  }
  VisitorsWorld w("", QUARTER);
  ASSERT_GE(WaitForVisitor(w), 0);
  std::set<int> waits;
  for (int i = 0; i < 40; ++i) {
    w.spawner()->RemoveHuman();
    EXPECT_EQ(w.client(), nullptr);
    float waited = WaitForVisitor(w);
    ASSERT_GE(waited, 0);
    // RemoveHuman ran between frames: the wait starts on the clock of the last frame.
    float seconds = waited;
    EXPECT_FLOAT_EQ(seconds, std::round(seconds));
    waits.insert(static_cast<int>(std::round(seconds)));
  }
  EXPECT_GE(*waits.begin(), 5);
  EXPECT_LE(*waits.rbegin(), 14);
  EXPECT_GT(waits.size(), 5u);
}

TEST(HumansSpawnerTest, NothingComesWhileTimeStandsStill) {
  VisitorsWorld w("", QUARTER);
  Time::SetTimeScale(0);
  w.Seconds(30);
  EXPECT_EQ(w.client(), nullptr);
  Time::SetTimeScale(1);
  EXPECT_NEAR(WaitForVisitor(w), 1.0f, QUARTER);
}

TEST(HumansSpawnerTest, SpawnerSwitchedOnLaterStartsItsFirstSecondThen) {
  VisitorsWorld w("", QUARTER, false);
  w.Seconds(10);
  EXPECT_EQ(w.client(), nullptr);
  w.spawner()->SetEnabled(true);
  float waited = WaitForVisitor(w);
  EXPECT_GE(waited, 1.0f - QUARTER);
  EXPECT_LE(waited, 1.0f + QUARTER);
}

TEST(HumansSpawnerTest, WholeCycleWalksUpLeavesAndTellsTheListeners) {
  VisitorsWorld w("");
  int gone = 0;
  w.spawner()->ClientMoveAwayHandler.Subscribe([&] { ++gone; });
  ASSERT_GE(WaitForVisitor(w), 0);
  Human* h = w.client();
  EXPECT_EQ(h->transform().parent(), &w.scene->Find("Street")->transform());
  EXPECT_LT(Distance(h->transform().position(), SPAWN), 0.3f);
  w.Seconds(10.1f);
  EXPECT_LT(Distance(h->transform().position(), KIOSK_SPOT), 1e-3f);
  // Paid in full: it walks to its exit and is removed there.
  h->OnBuy({"Shawarma"});
  Vec3 exit = h->moveAwayPosition();
  EXPECT_TRUE(exit == Vec3(20, 0, 7) || exit == Vec3(-20, 0, 12));
  w.Seconds(9.8f);
  EXPECT_EQ(w.client(), h);
  EXPECT_EQ(gone, 0);
  w.Seconds(0.4f);
  EXPECT_EQ(w.client(), nullptr);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(w.money(), 100);
}

TEST(HumansSpawnerTest, MissingSceneDataIsReportedAndNobodyComes) {
  struct Case {
    const char* fields;
    const char* named;
  } cases[] = {
      {R"(, "_humanTemplate": [])", "_humanTemplate"},
      {R"(, "_moveAwayPositions": [])", "_moveAwayPositions"},
      {R"(, "_variantsToBuy": ["Cola", "Coffee"])", "_variantsToBuy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    VisitorsWorld w(c.fields, QUARTER);
    w.Seconds(3);
    EXPECT_EQ(w.client(), nullptr);
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, c.named));
  }
}

// What the game's random stream made of each visitor, and the look it was given.
struct Visit {
  float waited;
  std::vector<std::string> order;
  bool enemy, question;
  Vec3 exit;
  int tint;
  Color applied;
  std::vector<std::string> worn;
};

std::vector<Visit> Night(const std::string& visitorTemplate, uint64_t seed, int visitors) {
  VisitorsWorld w(R"(, "_chanceToSpawnEnemy": 50, "_chanceToQuestionDialog": 50, "_humanTemplate": [")" +
                      visitorTemplate + R"("])",
                  QUARTER, false);
  Random::Seed(seed);
  w.spawner()->SetEnabled(true);
  std::vector<Visit> night;
  for (int i = 0; i < visitors; ++i) {
    if (i > 0) w.spawner()->RemoveHuman();
    float waited = WaitForVisitor(w);
    if (waited < 0) break;
    Human* h = w.client();
    const VisitorLook* look = h->gameObject().GetComponent<VisitorLook>();
    night.push_back({waited, h->WantToBuy, h->isEnemy(), h->haveQuestionDialog(), h->moveAwayPosition(),
                     look ? look->pickedTint() : -1, look ? look->appliedTint() : Color{1, 1, 1, 1},
                     look ? look->worn() : std::vector<std::string>{}});
  }
  return night;
}

TEST(HumansSpawnerTest, LooksDrawNothingFromTheGameStreamAndRepeatWithTheSeed) {
  constexpr int VISITORS = 24;
  std::vector<Visit> plain = Night("templates/test_visitor.json", 5, VISITORS);
  std::vector<Visit> dressed = Night("templates/test_visitor_dressed.json", 5, VISITORS);
  std::vector<Visit> again = Night("templates/test_visitor_dressed.json", 5, VISITORS);
  std::vector<Visit> other = Night("templates/test_visitor_dressed.json", 6, VISITORS);
  ASSERT_EQ(plain.size(), static_cast<size_t>(VISITORS));
  ASSERT_EQ(dressed.size(), plain.size());
  ASSERT_EQ(again.size(), plain.size());
  ASSERT_EQ(other.size(), plain.size());
  std::set<int> tints;
  std::set<std::vector<std::string>> outfits;
  int differFromOtherSeed = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE("visitor " + std::to_string(i + 1));
    // Dressing leaves the visitors as the seed makes them.
    EXPECT_EQ(dressed[i].waited, plain[i].waited);
    EXPECT_EQ(dressed[i].order, plain[i].order);
    EXPECT_EQ(dressed[i].enemy, plain[i].enemy);
    EXPECT_EQ(dressed[i].question, plain[i].question);
    EXPECT_TRUE(dressed[i].exit == plain[i].exit);
    // The same seed dresses each the same way.
    ASSERT_GE(dressed[i].tint, 0);
    EXPECT_EQ(again[i].tint, dressed[i].tint);
    EXPECT_EQ(again[i].applied.r, dressed[i].applied.r);
    EXPECT_EQ(again[i].applied.b, dressed[i].applied.b);
    EXPECT_EQ(again[i].worn, dressed[i].worn);
    outfits.insert(dressed[i].worn);
    tints.insert(dressed[i].tint);
    if (other[i].tint != dressed[i].tint || other[i].applied.r != dressed[i].applied.r) ++differFromOtherSeed;
  }
  // The looks vary from visitor to visitor and from seed to seed.
  EXPECT_EQ(tints.size(), 4u);
  EXPECT_EQ(outfits.size(), 4u) << "none, either or both accessories";
  EXPECT_GT(differFromOtherSeed, VISITORS / 2);
}

}  // namespace
}  // namespace visitors_test

// The card reader: what it hands over, what it clears, the board it switches
// back on, and the lesson, with and without a visitor at the window.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "game/devices/CardReader.h"
#include "game/kiosk/Board.h"
#include "game/kiosk/ResourcesManager.h"
#include "game/visitors/HumansSpawner.h"
#include "game/visitors/PlayerHealthManager.h"
#include "tests/game/kiosk/KioskFixture.h"
#include "tests/game/visitors/VisitorsFixture.h"

namespace kiosk_test {
namespace {

// Uses a card reader on a small kiosk scene and checks what the sale does to the money, the lives,
// the products on show, the board and the lesson. The spawner starts disabled, so there is a
// client only after a test brings one and gives it an order. The use then settles that order
// against the products that are active at that moment. Asset roots are shared between tests, so
// the fixture puts back the ones it found.
struct CardReaderTest : KioskFixture {
  // This initialiser runs before the constructor's body, so the copy is made before the fixture's
  // own root is added.
  std::vector<std::string> savedRoots = Assets::Roots();
  CardReaderTest() {
    Assets::AddRootFront(visitors_test::FixtureRoot());
    Add(R"([
      {"id": "saves", "name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
      {"id": "money", "name": "Money", "components": [{"type": "ResourcesManager"}]},
      {"id": "health", "name": "Health", "components": [{"type": "PlayerHealthManager"}]},
      {"id": "cola", "name": "Cola", "transform": {"position": [-1, 1, -3]}},
      {"id": "coffee", "name": "Coffee", "active": false, "transform": {"position": [-1.2, 1, -3]}},
      {"id": "shawarma", "name": "Shawarma", "transform": {"position": [-1.4, 1, -3]}},
      {"id": "board", "name": "Board", "transform": {"position": [0, 0.5, -3]},
       "components": [{"type": "BoxCollider", "size": [0.5, 0.05, 0.3]}, {"type": "Board"}]},
      {"id": "spot", "name": "KioskSpot", "transform": {"position": [0, 0, 2]}},
      {"id": "spawn", "name": "Spawn", "transform": {"position": [-20, 0, 7]}},
      {"id": "exit", "name": "Exit", "transform": {"position": [20, 0, 7]}},
      {"id": "spawner", "name": "Spawner", "components": [{"type": "HumansSpawner", "enabled": false,
        "_playerHealth": "health", "_spawnPosition": "spawn", "_kioskPosition": "spot", "_moveAwayPositions": ["exit"],
        "_humanTemplate": ["templates/test_visitor.json"], "_variantsToBuy": ["Cola", "Coffee", "Shawarma"]}]},
      {"id": "arrow", "name": "Arrow", "active": false, "transform": {"position": [0, 0.3, 0]}},
      {"id": "reader", "name": "CardReader", "transform": {"position": [1.5, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                      {"type": "CardReader", "_timeForInteract": 0.5, "_audioKey": "CardReader",
                       "_board": "board", "_clientSpawner": "spawner", "_readyProducts": ["cola", "coffee", "shawarma"],
                       "_arrowCanvas": "arrow"}]}])");
    reader()->SetRaycaster(ray());
    Frame();
    // Off beforehand, so that a board found enabled after a use was switched on by the reader.
    board()->SetEnabled(false);
  }
  ~CardReaderTest() override { Assets::SetRoots(savedRoots); }
  Board* board() const { return Get<Board>("Board"); }
  CardReader* reader() const { return Get<CardReader>("CardReader"); }
  HumansSpawner* spawner() const { return Get<HumansSpawner>("Spawner"); }
  int money() const {
    return MyScripts::ResourcesManager::Instance()->GetResourceValue(MyScripts::EResourceType::Money);
  }
  int lives() const { return Get<PlayerHealthManager>("Health")->playerHealth(); }
  // Switches the spawner on, waits for a client and replaces its order with the given one, so that
  // the outcome does not depend on what the spawner chose. Returns null when no client has come;
  // callers assert on that before going on.
  Human* BringVisitor(std::vector<std::string> order) {
    spawner()->SetEnabled(true);
    Seconds(1.1f);
    Human* h = spawner()->curClient();
    if (h) h->WantToBuy = std::move(order);
    return h;
  }
  // Does not look away first, unlike a helper made for repeated uses: each test here uses the
  // reader once.
  void Use() {
    LookAt({1.5f, 1.6f, -2});
    Frame();
    HoldUntilUsed(0.5f);
  }
  bool shown(const char* name) const { return Obj(name)->activeSelf(); }
};

// Cola and Shawarma are active in the scene and Coffee is not, so both states are checked to stay
// as they were. The sound still plays, which proves that the use itself went through.
TEST_F(CardReaderTest, WithoutAVisitorNothingIsClearedAndTheBoardStaysOff) {
  reader()->ShowLesson();
  Use();
  EXPECT_EQ(played("CardReader"), 1);
  EXPECT_TRUE(shown("Cola"));
  EXPECT_FALSE(shown("Coffee"));
  EXPECT_TRUE(shown("Shawarma"));
  EXPECT_FALSE(board()->isEnabled());
  EXPECT_TRUE(reader()->lessonIsPlay()) << "a running lesson stays running";
}

TEST_F(CardReaderTest, HandsOverWhatIsShowingClearsItAndSwitchesTheBoardOn) {
  // The order is exactly what is on show, as Coffee starts hidden; the sale therefore pays 150 and
  // all 5 lives remain.
  Human* h = BringVisitor({"Cola", "Shawarma"});
  ASSERT_NE(h, nullptr);
  reader()->ShowLesson();
  Use();
  EXPECT_EQ(money(), 150);
  EXPECT_EQ(lives(), 5);
  EXPECT_FALSE(shown("Cola"));
  EXPECT_FALSE(shown("Shawarma"));
  EXPECT_TRUE(board()->isEnabled());
  EXPECT_FALSE(reader()->lessonIsPlay());
  EXPECT_TRUE(h->isLeaving());
}

TEST_F(CardReaderTest, NothingReadyStillSettlesTheOrderAndCostsALife) {
  // Coffee is inactive from the start, so hiding these two leaves nothing to hand over.
  Obj("Cola")->SetActive(false);
  Obj("Shawarma")->SetActive(false);
  Human* h = BringVisitor({"Shawarma"});
  ASSERT_NE(h, nullptr);
  Use();
  EXPECT_EQ(money(), 0);
  // One less than the 5 left after a good sale; the client leaves in both cases.
  EXPECT_EQ(lives(), 4);
  EXPECT_TRUE(board()->isEnabled()) << "switched on even after a failed sale";
  EXPECT_TRUE(h->isLeaving());
}

}  // namespace
}  // namespace kiosk_test

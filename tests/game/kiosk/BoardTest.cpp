// The assembly board: lavash first, then the ingredients; a complete board
// switches itself off and the open shawarma on; drinks go on to the window.
#include <gtest/gtest.h>

#include "KioskFixture.h"
#include "engine/core/TweenManager.h"
#include "engine/physics/BoxCollider.h"
#include "game/kiosk/Board.h"
#include "game/kiosk/ShavermOpen.h"

namespace kiosk_test {
namespace {

struct BoardTest : KioskFixture {
  BoardTest() {
    // The board 2 m ahead; the window's receiver (only "Cola") far to the
    // right; the open shawarma, a usable thing switched off until the board is
    // complete.
    Add(R"([
      {"id": "lav", "name": "LavashView", "active": false},
      {"id": "meat", "name": "MeatView", "active": false},
      {"id": "tom", "name": "TomatoView", "active": false},
      {"id": "wcola", "name": "Cola", "active": false},
      {"id": "wcoffee", "name": "Coffee", "active": false},
      {"id": "open", "name": "OpenShawarma",
       "components": [{"type": "ShavermOpen", "enabled": false}]},
      {"id": "window", "name": "Window", "transform": {"position": [6, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
                      {"type": "InterectableCollector", "_collectItems": ["Cola"],
                       "_collectItemsObjectsViews": {"Cola": "wcola", "Coffee": "wcoffee"}}]},
      {"id": "board", "name": "Board", "transform": {"position": [0, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Outline"},
                      {"type": "Board", "_outline": "board", "_collectItems": ["Lavash", "Meat", "Tomato"],
                       "_collectItemsObjectsViews": {"Lavash": "lav", "Meat": "meat", "Tomato": "tom"},
                       "_openShaverma": "open", "_windowFakeCollector": "window", "_arrowCanvas": "arrow"}],
       "children": [{"id": "arrow", "name": "Arrow", "active": false, "transform": {"position": [0, 2, 0]}}]}])");
    Frame();
  }
  Board* board() const { return Get<Board>("Board"); }

  // Puts a fresh carried item of `key` into the hand (as a stock would) and
  // looks at the board for one frame. Returns whether the item left the hand.
  bool Offer(const std::string& key) {
    LookAt({0, 1.6f, 5});
    Add(R"([{"name": "Item", "transform": {"position": [0, 5, 5]},
             "components": [{"type": "BoxCollider", "size": [0.1, 0.1, 0.1]}, {"type": "Rigidbody"},
                            {"type": "CollectItem", "_takeToHandItem": true, "_key": ")" +
        key + R"("}]}])");
    SceneObject* o = nullptr;
    for (const auto& obj : scene->AllObjects())
      if (obj->name == "Item" && !obj->IsDestroyRequested()) o = obj.get();
    auto* item = o->GetComponent<CollectItem>();
    item->TakeToHand();
    o->name = "Offered";
    Frame();
    LookAt({0, 1.6f, -2});
    Frame();
    bool gone = ray()->inHandItem() == nullptr;
    if (!gone) ray()->OnItemInHandCollect();  // clear the hand for the next offer
    Frame();
    return gone;
  }
};

TEST_F(BoardTest, LavashComesFirstThenIngredientsUntilTheBoardIsComplete) {
  struct Step {
    const char* key;
    bool taken;
    const char* shows;  // view expected to show after the step (or null)
  } steps[] = {
      {"Tomato", false, nullptr},  // no lavash yet: it stays in the hand
      {"Cucumber", false, nullptr},   {"Lavash", true, "LavashView"},
      {"Cucumber", false, nullptr},                                    // not a key of this board
      {"Tomato", true, "TomatoView"}, {"Tomato", true, "TomatoView"},  // again: consumed, nothing changes
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(Offer(s.key), s.taken);
    if (s.shows) {
      EXPECT_TRUE(Obj(s.shows)->activeSelf());
    }
  }
  EXPECT_FALSE(Obj("MeatView")->activeSelf());
  EXPECT_TRUE(board()->isEnabled());
  EXPECT_FALSE(Get<ShavermOpen>("OpenShawarma")->enabled());

  EXPECT_TRUE(Offer("Meat"));
  EXPECT_TRUE(Get<ShavermOpen>("OpenShawarma")->enabled());
  EXPECT_FALSE(board()->isEnabled());
  EXPECT_FALSE(Get<BoxCollider>("Board")->enabled());
  // Complete and off: the board no longer reacts to the look.
  EXPECT_FALSE(Offer("Lavash"));
  // Until the card reader switches it on again.
  board()->SetEnabled(true);
  EXPECT_TRUE(Offer("Lavash"));
}

TEST_F(BoardTest, DrinksGoOnToTheWindowAndLeaveTheHandEitherWay) {
  EXPECT_TRUE(Offer("Cola"));
  EXPECT_TRUE(Obj("Cola")->activeSelf());
  EXPECT_FALSE(Obj("LavashView")->activeSelf());
  // The window takes no coffee here, yet the cup is consumed.
  EXPECT_TRUE(Offer("Coffee"));
  EXPECT_FALSE(Obj("Coffee")->activeSelf());
  Frame();
  for (const auto& o : scene->AllObjects()) EXPECT_NE(o->name, "Offered") << "consumed items are destroyed";
}

TEST_F(BoardTest, TakingAnItemLightsTheBoardOnlyForItsOwnKeys) {
  struct Case {
    const char* key;
    bool lit;
  } cases[] = {{"Lavash", true}, {"Tomato", true}, {"Cola", false}, {"Onion", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    LookAt({0, 1.6f, 5});
    Add(R"([{"name": "Held", "components": [{"type": "CollectItem", "_takeToHandItem": true, "_key": ")" +
        std::string(c.key) + R"("}]}])");
    Get<CollectItem>("Held")->TakeToHand();
    EXPECT_EQ(outlined("Board"), c.lit);
    ray()->OnItemInHandCollect();
    EXPECT_FALSE(outlined("Board"));
    Frame();
  }
}

TEST_F(BoardTest, LessonEndsWithTheFirstAcceptedItemAndTheArrowRestsAtTwo) {
  board()->ShowLesson();
  EXPECT_TRUE(board()->lessonIsPlay());
  EXPECT_TRUE(outlined("Board"));
  EXPECT_TRUE(Obj("Board/Arrow")->activeSelf());
  Seconds(0.5f);
  EXPECT_NEAR(Obj("Board/Arrow")->transform().localPosition().y, 1.5f, 0.02f);
  EXPECT_FALSE(Offer("Tomato"));
  EXPECT_TRUE(board()->lessonIsPlay()) << "a refused item is no success";
  EXPECT_TRUE(Offer("Lavash"));
  EXPECT_FALSE(board()->lessonIsPlay());
  EXPECT_FALSE(Obj("Board/Arrow")->activeSelf());
  EXPECT_EQ(TweenManager::Get().ActiveCount("Lesson"), 0);
  EXPECT_FLOAT_EQ(Obj("Board/Arrow")->transform().localPosition().y, Board::ARROW_REST_Y);
}

TEST_F(BoardTest, AcceptedKeyWithoutAViewIsReportedByName) {
  Add(R"([{"name": "Tray", "components": [{"type": "InterectableCollector", "_collectItems": ["Onion"]}]}])");
  Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "receiver \"Tray\" accepts \"Onion\" but has no view object"));
}

}  // namespace
}  // namespace kiosk_test

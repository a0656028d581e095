// Stocks and refill points: limited and unlimited stocks, capacity, the
// full-stock view, refills, and the stock's lesson arrow.
#include <gtest/gtest.h>

#include "KioskFixture.h"
#include "engine/core/TweenManager.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/ReplenishmentIngredients.h"

namespace kiosk_test {
namespace {

struct StockTest : KioskFixture {
  // A cola stock 2 m ahead, a refill box to the right, a full-stock view and an
  // arrow.
  void Build(bool unlimited, int count, bool refillEnabled = true) {
    Add(R"([
      {"id": "full", "name": "FullCans"},
      {"id": "stock", "name": "Stock", "transform": {"position": [0, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Outline"},
                      {"type": "CollectItemsSpawner", "_itemTemplate": "templates/items/cola.json",
                       "_isUnlimit": )" +
        std::string(unlimited ? "true" : "false") + R"(, "_count": )" + std::to_string(count) + R"(,
                       "_fullItemsVizualizeObject": "full", "_arrowCanvas": "arrow", "_timeForInteract": 1,
                       "_audioKey": "Refill", "_interactSprite": "icon_can"}],
       "children": [{"id": "arrow", "name": "Arrow", "active": false, "transform": {"position": [0, 0.3, 0]}}]},
      {"name": "RefillBox", "transform": {"position": [3, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Outline"},
                      {"type": "ReplenishmentIngredients", "_collectItemSpawner": "stock", "_addItemsCount": 5,
                       "IsEnable": )" +
        std::string(refillEnabled ? "true" : "false") + R"(, "_timeForInteract": 1}]}])");
    Frame();
  }
  CollectItemsSpawner* stock() const { return Get<CollectItemsSpawner>("Stock"); }
  // Looks at the stock (from elsewhere, so it is armed), uses it, and gives
  // back what came into the hand.
  InterectableItem* UseStock() {
    LookAt({0, 1.6f, 5});
    Frame();
    LookAt({0, 1.6f, -2});
    Frame();
    HoldUntilUsed(1);
    return ray()->inHandItem();
  }
  void EmptyHand() {
    if (ray()->inHandItem()) ray()->OnItemInHandCollect();
    Frame();
  }
  void UseRefill() {
    LookAt({3, 1.6f, -2});
    Frame();
    HoldUntilUsed(1);
  }
};

TEST_F(StockTest, LimitedStockOfOneHandsOutOnceThenOnlyRunsTheBaseUse) {
  Build(false, 1);
  InterectableItem* got = UseStock();
  ASSERT_NE(got, nullptr);
  auto* can = got->gameObject().GetComponent<CollectItem>();
  ASSERT_NE(can, nullptr);
  EXPECT_EQ(can->key(), "Cola");
  EXPECT_EQ(can->GetRaycaster(), ray());
  EXPECT_TRUE(can->inHand());
  EXPECT_EQ(stock()->count(), 0);
  EXPECT_FALSE(Obj("FullCans")->activeSelf());
  EXPECT_EQ(played("Click"), 1);
  EXPECT_EQ(played("Refill"), 1);

  EmptyHand();
  EXPECT_EQ(UseStock(), nullptr);
  EXPECT_EQ(stock()->count(), 0);
  EXPECT_EQ(played("Refill"), 2) << "the base use still runs";
  EXPECT_EQ(played("Click"), 1) << "nothing went into the hand";
}

TEST_F(StockTest, UnlimitedStockNeverCountsNorRunsOut) {
  Build(true, 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(UseStock(), nullptr);
    EXPECT_EQ(stock()->count(), 0);
    EmptyHand();
  }
  EXPECT_TRUE(Obj("FullCans")->activeSelf());
}

TEST_F(StockTest, RefillFillsUpToTheCapacity) {
  struct Case {
    int startCount, usesBefore, expectedCapacity, expectedAfterRefill;
  } cases[] = {
      {0, 0, 3, 3},  // an empty stock holds 3: a refill of 5 yields 3
      {2, 2, 2, 2},  // a used-up stock of 2 is refilled to 2
      {8, 1, 8, 8},  // 7 + 5 capped at 8
      {8, 6, 8, 7},  // 2 + 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startCount << " uses " << c.usesBefore);
    for (const char* n : {"FullCans", "Stock", "RefillBox"})
      if (SceneObject* o = Obj(n)) SceneObject::Destroy(o);
    EmptyHand();
    Build(false, c.startCount);
    EXPECT_EQ(stock()->startCount(), c.expectedCapacity);
    for (int i = 0; i < c.usesBefore; ++i) {
      ASSERT_NE(UseStock(), nullptr);
      EmptyHand();
    }
    // Only a use that empties the stock hides its view (scene data sets how it
    // starts).
    EXPECT_EQ(Obj("FullCans")->activeSelf(), c.usesBefore == 0 || c.startCount - c.usesBefore > 0);
    UseRefill();
    EXPECT_EQ(stock()->count(), c.expectedAfterRefill);
    EXPECT_TRUE(Obj("FullCans")->activeSelf());
  }
}

TEST_F(StockTest, DisabledRefillPointIgnoresTheLookAndTheUse) {
  Build(false, 0, false);
  LookAt({3, 1.6f, -2});
  Frame();
  auto* refill = Get<ReplenishmentIngredients>("RefillBox");
  EXPECT_FALSE(refill->isLooking());
  EXPECT_FALSE(outlined("RefillBox"));
  EXPECT_FALSE(buttonShown(0));
  Hold(true);
  Seconds(2);
  Hold(false);
  refill->OnInteract();
  EXPECT_EQ(stock()->count(), 0);
  // Switched on, the same look and hold refill it.
  refill->IsEnable = true;
  UseRefill();
  EXPECT_EQ(stock()->count(), 0) << "the look still rested there, so it was not re-entered";
  LookAt({0, 1.6f, 5});
  Frame();
  UseRefill();
  EXPECT_EQ(stock()->count(), 3);
}

TEST_F(StockTest, LessonBouncesTheArrowUntilTheFirstHandOut) {
  Build(false, 2);
  LookAt({0, 1.6f, 5});
  Frame();
  stock()->ShowLesson();
  EXPECT_TRUE(stock()->lessonIsPlay());
  EXPECT_TRUE(outlined("Stock"));
  EXPECT_TRUE(Obj("Stock/Arrow")->activeSelf());
  EXPECT_EQ(TweenManager::Get().ActiveCount("Lesson"), 1);
  // 0.5 s to 0.5, 0.5 s to 0.3, and again from the top; on real time. (The
  // arrow rests at 0.3, so each round starts where the last one ended.)
  Time::SetTimeScale(0);
  Seconds(0.5f);
  EXPECT_NEAR(Obj("Stock/Arrow")->transform().localPosition().y, 0.5f, 0.02f);
  Seconds(0.5f - DT);
  EXPECT_NEAR(Obj("Stock/Arrow")->transform().localPosition().y, 0.3f, 0.02f);
  Seconds(0.5f + DT);
  EXPECT_NEAR(Obj("Stock/Arrow")->transform().localPosition().y, 0.5f, 0.02f);
  Time::SetTimeScale(1);
  ASSERT_NE(UseStock(), nullptr);
  EXPECT_FALSE(stock()->lessonIsPlay());
  EXPECT_FALSE(Obj("Stock/Arrow")->activeSelf());
  EXPECT_EQ(TweenManager::Get().ActiveCount("Lesson"), 0);
}

}  // namespace
}  // namespace kiosk_test

namespace kiosk_test {
namespace {

// Every item template, dropped from the hand over the thin counter top, lands
// on it (a thin item falling fast must not pass through) and can be taken again.
struct DropOntoCounter : KioskFixture, ::testing::WithParamInterface<const char*> {};

TEST_P(DropOntoCounter, ItemLandsOnTheCounterTop) {
  // The kiosk's counter: 6 cm thick, its top at 1.03, under the hand of an eye at 1.72.
  Add(R"([{"name": "Counter", "transform": {"position": [0, 1.0, -0.45]},
           "components": [{"type": "BoxCollider", "size": [3, 0.06, 0.7]}]}])");
  cam().SetPosition({0, 1.72f, 0});
  ray()->SetHoldOffset({0.22f, -0.2f, -0.6f});
  LookAt({0, 1.72f, -1});  // level: the hand is half a metre above the counter
  SceneObject* made =
      SceneLoader::Instantiate(TemplateRef{std::string("templates/items/") + GetParam() + ".json"}, *scene);
  ASSERT_NE(made, nullptr);
  auto* item = made->GetComponent<CollectItem>();
  ASSERT_NE(item, nullptr) << "an item template carries a CollectItem on its root";
  item->GiveRaycaster(ray());
  item->TakeToHand();
  Frame();
  Press();
  Seconds(3);
  Vec3 p = made->transform().position();
  EXPECT_GT(p.y, 1.03f) << "fell through the counter";
  EXPECT_LT(p.y, 1.2f);
  LookAt(p);
  Frame();
  EXPECT_EQ(ray()->currentInteractable(), item) << "can be looked at again";
}

INSTANTIATE_TEST_SUITE_P(Templates, DropOntoCounter,
                         ::testing::Values("lavash", "tomato", "cucumber", "onion", "sauce", "meat", "cola", "coffee"));

}  // namespace
}  // namespace kiosk_test

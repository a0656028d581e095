// The look ray and the usable-thing base on a small kiosk corner: reach,
// hold-to-use with its draining ring, re-arming, the single hand, taking and
// dropping with physics, receivers consuming in the same frame, the window
// flag.
#include <gtest/gtest.h>

#include "KioskFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/kiosk/InterectableCollector.h"
#include "game/visitors/Scream.h"

namespace kiosk_test {
LO_REGISTER_COMPONENT(CountingThing);

namespace {

// A usable box `name` centred `distance` m straight ahead of the eye, with the
// given reach.
std::string Thing(const std::string& name, float x, float distance, float reach, float seconds = 5) {
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) + ", 1.6, " +
         std::to_string(-distance) + R"(]},
    "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Outline"},
                   {"type": "CountingThing", "_interactSprite": "icon_use",
                    "_timeForInteract": )" +
         std::to_string(seconds) + R"(, "maxInteractDistance": )" + std::to_string(reach) + "}]}";
}

// A carried item lying on the floor at x, z.
std::string Carried(const std::string& name, const std::string& key, float x, float z, const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) + ", 0.1, " +
         std::to_string(z) + R"(]},
    "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "Rigidbody", "mass": 0.3},
                   {"type": "Outline"},
                   {"type": "CollectItem", "_key": ")" +
         key +
         R"(", "_takeToHandItem": true, "_timeForInteract": 0.5, "_interactSprite": "icon_hand",
                    "_firstAbilitySprite": "icon_drop")" +
         extra + "}]}";
}

struct LookTest : KioskFixture {};

TEST_F(LookTest, ThingCountsOnlyWithinItsReach) {
  // Box faces are 0.25 m nearer than their centres (give or take the physics
  // margin).
  struct Case {
    float distance, reach;
    bool current;
  } cases[] = {{3, 3, true}, {3, 2.8f, true}, {3, 2.6f, false}, {6, 5, false}, {1.5f, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << " reach " << c.reach);
    Add("[" + Thing("Near", 0, c.distance, c.reach) + "]");
    Frame();
    EXPECT_EQ(ray()->currentInteractable() != nullptr, c.current);
    EXPECT_EQ(outlined("Near"), c.current);
    EXPECT_EQ(buttonShown(0), c.current);
    if (c.current) {
      EXPECT_EQ(buttonIcon(0), "icon_use");
    }
    SceneObject::Destroy(Obj("Near"));
    Frame();
    EXPECT_EQ(ray()->currentInteractable(), nullptr);
    EXPECT_FALSE(buttonShown(0));
  }
}

TEST_F(LookTest, ThingBeyondReachTakesTheHighlightFromThePreviousOne) {
  Add("[" + Thing("Near", 0, 2, 5) + "," + Thing("Far", 3, 7, 5) + "]");
  Frame();
  ASSERT_TRUE(outlined("Near"));
  LookAt({3, 1.6f, -7});
  Frame();
  EXPECT_FALSE(outlined("Near"));
  EXPECT_FALSE(outlined("Far"));
  EXPECT_EQ(ray()->currentInteractable(), nullptr);
  EXPECT_FALSE(buttonShown(0));
}

TEST_F(LookTest, SwitchedOffThingIsFoundAndShownButItsHoldNeverCompletes) {
  Add("[" + Thing("Box", 0, 2, 5, 1) + "]");
  auto* box = Get<CountingThing>("Box");
  box->engine::Component::SetEnabled(false);
  Frame();
  EXPECT_EQ(ray()->currentInteractable(), box);
  EXPECT_TRUE(outlined("Box"));
  EXPECT_TRUE(buttonShown(0));
  EXPECT_EQ(buttonIcon(0), "icon_use");
  HoldUntilUsed(2);
  EXPECT_EQ(box->uses, 0) << "its per-frame step is off";
  EXPECT_EQ(ring(), 0.0f);
  // Switched on while looked at, the same look now fills the ring.
  box->engine::Component::SetEnabled(true);
  HoldUntilUsed(1);
  EXPECT_EQ(box->uses, 1);
}

TEST_F(LookTest, ScreamerStartsWhenTheEmptyHandedLookMeetsIt) {
  Add(R"([{"name": "Figure", "transform": {"position": [0, 1.6, -4]},
           "components": [{"type": "BoxCollider", "size": [0.6, 1.8, 0.6]}, {"type": "Scream"}]}])");
  Add("[" + Carried("Can", "Cola", 3, -1.5f) + "]");
  ray()->SetHoldOffset({0.4f, -0.3f, -0.6f});
  // Holding something, the look meets nothing at all.
  LookAt({3, 0.1f, -1.5f});
  Frame();
  HoldUntilUsed(0.5f);
  ASSERT_NE(ray()->inHandItem(), nullptr);
  LookAt({0, 1.6f, -4});
  Frames(2);
  EXPECT_FALSE(Get<Scream>("Figure")->isPlay());
  ray()->OnItemInHandCollect();
  Frame();
  EXPECT_TRUE(Get<Scream>("Figure")->isPlay());
}

TEST_F(LookTest, HoldFillsTheRingAndUsesOnceUntilTheLookComesBack) {
  Add("[" + Thing("Box", 0, 2, 5) + "," + Thing("Other", 3, 2, 5) + "]");
  Frame();
  auto* box = Get<CountingThing>("Box");
  Hold(true);
  Seconds(2.5f);
  EXPECT_NEAR(ring(), 0.5f, 0.02f);
  Seconds(2.5f);
  EXPECT_EQ(box->uses, 1);
  EXPECT_EQ(ring(), 0);
  EXPECT_FALSE(outlined("Box"));
  EXPECT_FALSE(buttonShown(0));
  // Still held, still looking: nothing builds, nothing is used again.
  Seconds(6);
  EXPECT_EQ(box->uses, 1);
  EXPECT_EQ(ring(), 0);
  Hold(false);
  // Looking away and back re-arms it.
  LookAt({3, 1.6f, -2});
  Frame();
  LookAt({0, 1.6f, -2});
  Frame();
  EXPECT_TRUE(outlined("Box"));
  HoldUntilUsed(5);
  EXPECT_EQ(box->uses, 2);
}

TEST_F(LookTest, ReleasedHoldDrainsAtTheRateItWasBuiltAndResumes) {
  Add("[" + Thing("Box", 0, 2, 5) + "]");
  Frame();
  auto* box = Get<CountingThing>("Box");
  Hold(true);
  Seconds(3 - DT);  // the press frame counts too
  EXPECT_NEAR(box->currentOpenTime(), 3, 0.02f);
  Hold(false);
  Seconds(1.5f - DT);
  EXPECT_NEAR(box->currentOpenTime(), 1.5f, 0.02f);
  EXPECT_NEAR(ring(), 0.3f, 0.01f);
  // Pressing again resumes from what is left: 3.5 s more completes the use.
  Hold(true);
  Seconds(3.3f);
  EXPECT_EQ(box->uses, 0);
  Seconds(0.3f);
  EXPECT_EQ(box->uses, 1);
  Hold(false);
  // A drain that runs out empties the ring and stops there.
  LookAt({0, 1.6f, 5});
  Frame();
  LookAt({0, 1.6f, -2});
  Frame();
  Hold(true);
  Seconds(1);
  Hold(false);
  Seconds(2);
  EXPECT_EQ(box->currentOpenTime(), 0);
  EXPECT_EQ(ring(), 0);
}

TEST_F(LookTest, TakenItemFloatsBeforeTheCameraAndDropsIntoPhysics) {
  Add("[" + Carried("Can", "Cola", 0, -1.5f) + "]");
  ray()->SetHoldOffset({0.2f, -0.2f, -0.6f});
  LookAt({0, 0.1f, -1.5f});
  Frame();
  auto* can = Get<CollectItem>("Can");
  ASSERT_EQ(ray()->currentInteractable(), can);
  int takes = 0, drops = 0;
  ray()->ItemTakeToHandHandler.Subscribe([&] { ++takes; });
  ray()->ItemDropFromHandHandler.Subscribe([&] { ++drops; });
  HoldUntilUsed(0.5f);
  ASSERT_EQ(ray()->inHandItem(), can);
  EXPECT_TRUE(can->inHand());
  EXPECT_EQ(takes, 1);
  EXPECT_EQ(played("Click"), 1);
  EXPECT_EQ(can->transform().parent(), &cam());
  Vec3 expected = cam().TransformPoint({0.2f, -0.2f, -0.6f});
  EXPECT_NEAR((can->transform().position() - expected).Length(), 0, 1e-3f);
  EXPECT_FALSE(Get<BoxCollider>("Can")->enabled());
  EXPECT_TRUE(Get<Rigidbody>("Can")->isKinematic());
  EXPECT_TRUE(buttonShown(0));
  EXPECT_EQ(buttonIcon(0), "icon_drop");
  // The hand is followed: turning the view carries the item along.
  LookAt({2, 1.6f, -1});
  Frames(3);
  expected = cam().TransformPoint({0.2f, -0.2f, -0.6f});
  EXPECT_NEAR((can->transform().position() - expected).Length(), 0, 1e-3f);

  Press();
  EXPECT_EQ(ray()->inHandItem(), nullptr);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(can->transform().parent(), nullptr);
  EXPECT_TRUE(Get<BoxCollider>("Can")->enabled());
  EXPECT_FALSE(Get<Rigidbody>("Can")->isKinematic());
  EXPECT_FALSE(buttonShown(0));
  Seconds(4);
  // It fell and rests on the floor, and can be taken again.
  Vec3 rest = can->transform().position();
  // On a face (0.1) or balanced on an edge (0.14): on the floor, not in it or
  // above it.
  EXPECT_GT(rest.y, 0.08f);
  EXPECT_LT(rest.y, 0.16f);
  EXPECT_LT(Get<Rigidbody>("Can")->velocity().Length(), 0.05f);
  LookAt(rest);
  Frame();
  EXPECT_EQ(ray()->currentInteractable(), can);
  HoldUntilUsed(0.5f);
  EXPECT_EQ(ray()->inHandItem(), can);
  EXPECT_EQ(takes, 2);
}

TEST_F(LookTest, FullHandNeitherHighlightsNorOffersUsableThings) {
  Add("[" + Carried("Can", "Cola", 0, -1.5f) + "," + Thing("Box", 3, 2, 5) + "]");
  ray()->SetHoldOffset({0.4f, -0.3f, -0.6f});  // so that the dropped can falls out of the look
  LookAt({0, 0.1f, -1.5f});
  Frame();
  HoldUntilUsed(0.5f);
  ASSERT_NE(ray()->inHandItem(), nullptr);
  LookAt({3, 1.6f, -2});
  Frames(2);
  EXPECT_EQ(ray()->currentInteractable(), nullptr);
  EXPECT_FALSE(outlined("Box"));
  EXPECT_EQ(buttonIcon(0), "icon_drop");  // still the held item's button
  // The button's press drops the item; only then does the look find the box.
  Press();
  EXPECT_EQ(ray()->inHandItem(), nullptr);
  Frame();
  EXPECT_EQ(ray()->currentInteractable(), Get<CountingThing>("Box"));
  EXPECT_EQ(buttonIcon(0), "icon_use");
}

TEST_F(LookTest, SecondTakeDropsTheFirstItem) {
  Add("[" + Carried("Can", "Cola", 0, -1.5f) + "," + Carried("Cup", "Coffee", 1, -1.5f) + "]");
  LookAt({0, 0.1f, -1.5f});
  Frame();
  HoldUntilUsed(0.5f);
  auto* can = Get<CollectItem>("Can");
  auto* cup = Get<CollectItem>("Cup");
  // Another thing can only be taken with an empty hand through the look ray, so
  // use it directly as another Part may: the held one drops first.
  cup->OnLookEnter();
  cup->OnInteract();
  EXPECT_EQ(ray()->inHandItem(), cup);
  EXPECT_FALSE(can->inHand());
  EXPECT_FALSE(Get<Rigidbody>("Can")->isKinematic());
}

TEST_F(LookTest, UseSoundIsPlayedOnlyWhenSetAndClickOnEveryTake) {
  Add("[" + Thing("Box", 0, 2, 5, 1) + "," + Carried("Can", "Cola", 3, -2, R"(, "_audioKey": "Drink")") + "]");
  Frame();
  HoldUntilUsed(1);
  EXPECT_EQ(Get<CountingThing>("Box")->uses, 1);
  EXPECT_EQ(played("Click"), 0);
  EXPECT_EQ(played("Drink"), 0);
  LookAt({3, 0.1f, -2});
  Frame();
  HoldUntilUsed(0.5f);
  EXPECT_EQ(played("Click"), 1);
  EXPECT_EQ(played("Drink"), 1);
}

struct ReceiverTest : KioskFixture {
  // Receivers ahead (Board-like "Tray" accepting Cola) and a plain "Window"
  // collider or receiver; the item lies behind the eye.
  void Build(const std::string& windowComponents) {
    Add(R"([
      {"id": "trayView", "name": "TrayCola", "active": false},
      {"name": "Tray", "transform": {"position": [0, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.6, 0.6, 0.6]}, {"type": "Outline"},
                      {"type": "InterectableCollector", "_outline": "tray",
                       "_collectItems": ["Cola"], "_collectItemsObjectsViews": {"Cola": "trayView"}}],
       "id": "tray"},
      {"name": "Shelf", "id": "shelf", "transform": {"position": [3, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.6, 0.6, 0.6]}, {"type": "Outline"},
                      {"type": "InterectableCollector", "_outline": "shelf",
                       "_collectItems": ["Coffee"], "_collectItemsObjectsViews": {"Coffee": "trayView"}}]},
      {"name": "Window", "id": "window", "transform": {"position": [-3, 1.6, -2]},
       "components": [{"type": "BoxCollider", "size": [0.6, 0.6, 0.6]})" +
        windowComponents + R"(]}])");
    Add("[" + Carried("Can", "Cola", 0, 1.5f) + "]");
    Frame();  // receivers start and subscribe
  }
  void TakeCan() {
    LookAt({0, 0.1f, 1.5f});
    Frame();
    HoldUntilUsed(0.5f);
    ASSERT_NE(ray()->inHandItem(), nullptr);
  }
};

TEST_F(ReceiverTest, TakingLightsEveryAcceptingReceiverAndEmptyingDarkensThem) {
  Build("");
  TakeCan();
  EXPECT_TRUE(outlined("Tray"));
  EXPECT_FALSE(outlined("Shelf"));
  Press();  // drop
  EXPECT_FALSE(outlined("Tray"));
}

TEST_F(ReceiverTest, AcceptingReceiverConsumesInTheSameFrameOtherKeepsTheItem) {
  Build("");
  TakeCan();
  LookAt({3, 1.6f, -2});
  Frames(3);
  EXPECT_NE(ray()->inHandItem(), nullptr) << "a receiver for another key leaves the item in the hand";
  LookAt({0, 1.6f, -2});
  Frame();  // no button press
  EXPECT_EQ(ray()->inHandItem(), nullptr);
  EXPECT_TRUE(Obj("TrayCola")->activeSelf());
  EXPECT_FALSE(outlined("Tray"));
  EXPECT_TRUE(log.Contains(LogLevel::Message, "Засчитан Cola"));
  EXPECT_EQ(played("Click3"), 1);
  Frame();
  EXPECT_EQ(Obj("Can"), nullptr) << "the consumed item is destroyed";
}

TEST_F(ReceiverTest, SwitchedOffReceiverCannotBeHitOrTake) {
  Build("");
  auto* tray = Get<InterectableCollector>("Tray");
  tray->SetEnabled(false);
  EXPECT_FALSE(Get<BoxCollider>("Tray")->enabled());
  TakeCan();
  EXPECT_FALSE(outlined("Tray"));
  LookAt({0, 1.6f, -2});
  Frames(2);
  EXPECT_NE(ray()->inHandItem(), nullptr);
  tray->SetEnabled(true);
  Frame();
  EXPECT_EQ(ray()->inHandItem(), nullptr);
}

TEST_F(ReceiverTest, WindowFlagNeedsAReceiverNamedWindowWithinReach) {
  struct Case {
    const char* components;
    bool flag;
  } cases[] = {
      {"", false},
      {R"(, {"type": "InterectableCollector"})", true},
      {R"(, {"type": "InterectableCollector", "maxInteractDistance": 1})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    for (SceneObject* o : {Obj("Tray"), Obj("Shelf"), Obj("Window"), Obj("TrayCola"), Obj("Can")})
      if (o) SceneObject::Destroy(o);
    Frame();
    Build(c.components);
    LookAt({-3, 1.6f, -2});
    Frame();
    EXPECT_EQ(ray()->playerLookToWindow(), c.flag);
    LookAt({0, 1.6f, 5});
    Frame();
    EXPECT_FALSE(ray()->playerLookToWindow()) << "the flag holds only while the look rests there";
  }
}

TEST_F(ReceiverTest, HeldThingThatIsNotCarriedIsNeverOfferedYetTheWindowFlagHolds) {
  // An extinguisher-like thing: taken into the hand, but no carried item.
  Build(R"(, {"type": "InterectableCollector", "_collectItems": ["Cola"],
              "_collectItemsObjectsViews": {"Cola": "trayView"}})");
  Add(R"([{"name": "Tool", "transform": {"position": [1, 0.1, 1.5]},
           "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "Rigidbody"},
                          {"type": "CountingThing", "_takeToHandItem": true,
                           "_timeForInteract": 0.5}]}])");
  LookAt({1, 0.1f, 1.5f});
  Frame();
  HoldUntilUsed(0.5f);
  ASSERT_EQ(ray()->inHandItem(), Get<CountingThing>("Tool"));
  LookAt({-3, 1.6f, -2});
  Frames(2);
  EXPECT_EQ(ray()->inHandItem(), Get<CountingThing>("Tool"));
  EXPECT_TRUE(ray()->playerLookToWindow());
  EXPECT_FALSE(Obj("TrayCola")->activeSelf());
}

}  // namespace
}  // namespace kiosk_test

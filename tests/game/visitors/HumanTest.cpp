// One visitor: payment by the order, the shutter's price, the refused
// question, the talk that waits for the player's look, the walk away that
// cancels the approach, and the monster form on night vision.
#include <gtest/gtest.h>

#include "tests/game/visitors/VisitorsFixture.h"

namespace visitors_test {
namespace {

// A visitor made without the spawner, sent from the spawn point to the window.
Human* MakeVisitor(VisitorsWorld& w, std::vector<std::string> order, bool enemy = false, Vec3 from = SPAWN) {
  SceneObject* o =
      SceneLoader::Instantiate(TemplateRef{"templates/test_visitor.json"}, from, Quat::Identity(), *w.scene);
  Human* h = o->GetComponent<Human>();
  // The visitor walks to the kiosk spot and leaves towards {20, 0, 7}, the exit that the test of
  // the interrupted approach measures against.
  h->Init(KIOSK_SPOT, {20, 0, 7}, nullptr, w.dialogs(), w.Get<RaycastInteractor>("Main Camera"), w.shutterButton(),
          w.display(), w.health());
  // Order and monster flag are set after Init but before the next frame, so the visitor has both
  // before it takes its first step.
  h->WantToBuy = std::move(order);
  if (enemy) h->EnableEnemyState();
  return h;
}

// A sale pays the sum of the order: coffee alone brings 50, cola with shawarma 150, all three 200.
// The goods are compared without regard to sequence but with their counts, so a second cola spoils
// an order for one. Each mismatch costs one life and pays nothing, and so does a perfect order
// handed to a monster.
TEST(HumanTest, PaysOnlyForAnExactOrderFromAnOrdinaryVisitor) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    V order, handed;
    bool enemy;
    int paid, livesLost;
  } cases[] = {
      {"cola and shawarma", {"Cola", "Shawarma"}, {"Cola", "Shawarma"}, false, 150, 0},
      {"one coffee", {"Coffee"}, {"Coffee"}, false, 50, 0},
      {"all three, handed in another order",
       {"Cola", "Coffee", "Shawarma"},
       {"Shawarma", "Coffee", "Cola"},
       false,
       200,
       0},
      {"exact order to a monster", {"Shawarma"}, {"Shawarma"}, true, 0, 1},
      {"order plus an extra product", {"Shawarma"}, {"Shawarma", "Cola"}, false, 0, 1},
      {"too little", {"Cola", "Coffee"}, {"Cola"}, false, 0, 1},
      {"nothing ready", {"Shawarma"}, {}, false, 0, 1},
      {"wanted once, handed twice", {"Cola"}, {"Cola", "Cola"}, false, 0, 1},
      {"the wrong product", {"Coffee"}, {"Cola"}, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps money and played dialogs from adding up, so both can be
    // compared with absolute numbers.
    VisitorsWorld w("none");
    Human* h = MakeVisitor(w, c.order, c.enemy);
    int lives = w.lives();
    // One second in, the visitor is still walking up; the sale is judged all the same.
    w.Seconds(1);
    h->OnBuy(c.handed);
    EXPECT_EQ(w.money(), c.paid);
    EXPECT_EQ(lives - w.lives(), c.livesLost);
    EXPECT_TRUE(h->isLeaving());
    // The after-sale talk only follows a good sale.
    EXPECT_EQ(w.Played("_dialogsAfterBuySawarma"), c.livesLost == 0 ? 1 : 0);
  }
}

TEST(HumanTest, ShutterCostsALifeOneToTwoSecondsLaterUnlessTheVisitorIsAMonster) {
  struct Case {
    const char* what;
    bool enemy;
    float closeAfter;  // seconds after the visitor set off
    bool paidFirst;
  } cases[] = {
      {"ordinary, at the window", false, 11, false},
      {"ordinary, still walking up", false, 4, false},
      {"ordinary, already leaving after a sale", false, 12, true},
      {"monster, at the window", true, 11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisitorsWorld w("none");
    Human* h = MakeVisitor(w, {"Cola"}, c.enemy);
    int lives = w.lives();
    // The walk to the window takes about ten seconds, so 11 s means standing there and 4 s means
    // on the way. The paid case sells at 11 s and shuts at 12 s, when the visitor is already
    // walking off.
    w.Seconds(c.paidFirst ? 11 : c.closeAfter);
    if (c.paidFirst) {
      h->OnBuy({"Cola"});
      w.Seconds(c.closeAfter - 11);
    }
    w.CloseShutter();
    // The two waits bracket the delay: nothing may happen by 0.95 s, and everything must have
    // happened by 2.05 s.
    w.Seconds(0.95f);
    EXPECT_EQ(w.lives(), lives);
    EXPECT_EQ(w.Played("_dialogsAfterCloseShutter"), 0);
    w.Seconds(1.1f);
    EXPECT_EQ(lives - w.lives(), c.enemy ? 0 : 1);
    // A monster plays this dialog too; what it is spared is the loss of the life.
    EXPECT_EQ(w.Played("_dialogsAfterCloseShutter"), 1);
    EXPECT_TRUE(h->isLeaving());
    EXPECT_FALSE(h->isApproaching());
  }
}

TEST(HumanTest, TalkWaitsForTheLookAtTheWindowThenStartsOneSecondLater) {
  // An order conversation, or the question when the visitor has one.
  for (bool question : {false, true}) {
    SCOPED_TRACE(question ? "question" : "order");
    const std::string pool = question ? "_questionDialogs" : "_dialogs";
    VisitorsWorld w("none");
    Human* h = MakeVisitor(w, {"Shawarma"});
    if (question) h->EbableQuestion();
    w.Seconds(10.1f);
    EXPECT_FALSE(h->isApproaching());
    EXPECT_LT(Distance(h->transform().forward(), {0, 0, -1}), 1e-4f) << "faces the window";
    // Half a minute without a look shows that the talk does not start by itself after some time at
    // the window.
    w.Seconds(30);
    EXPECT_EQ(w.Played(pool), 0);
    w.LookAtWindow();
    w.Seconds(0.9f);
    EXPECT_EQ(w.Played(pool), 0);
    w.Seconds(0.2f);
    EXPECT_EQ(w.Played(pool), 1);
    // The two pools exclude each other: a visitor with a question does not also play the order
    // talk.
    EXPECT_EQ(w.Played(question ? "_dialogs" : "_questionDialogs"), 0);
  }
}

TEST(HumanTest, VisitorSentAwayDuringTheApproachNeverTurnsBackToTalk) {
  VisitorsWorld w("none");
  Human* h = MakeVisitor(w, {"Shawarma"});
  // The player already looks at the window, so that condition for the talk is met and only the
  // cancelled approach can keep it from starting.
  w.LookAtWindow();
  w.Seconds(4);
  h->OnBuy({});  // the card reader pays whether or not the visitor has arrived
  Ref<Human> alive(h);
  // The way out takes about ten seconds even though it starts midway: the visitor is close to the
  // exit after 9.9 s and removed by 10.2 s.
  w.Seconds(9.9f);
  ASSERT_TRUE(alive);
  EXPECT_LT(Distance(h->transform().position(), {20, 0, 7}), 0.5f);
  EXPECT_EQ(w.Played("_dialogs"), 0);
  w.Seconds(0.3f);
  EXPECT_FALSE(alive) << "removed at its exit";
  EXPECT_EQ(w.Played("_dialogs"), 0);
}

TEST(HumanTest, RefusedQuestionSendsTheVisitorAwayAtOnceForFree) {
  VisitorsWorld w("none");
  Human* h = MakeVisitor(w, {"Cola"});
  w.Seconds(10.5f);
  int lives = w.lives();
  w.dialogs()->PlayerRefuseQuestionHandler.Raise();
  EXPECT_TRUE(h->isLeaving());
  // Three seconds outlast the one to two seconds after which a shutter costs its life, so a
  // delayed penalty would be seen here too.
  w.Seconds(3);
  EXPECT_EQ(w.lives(), lives);
  EXPECT_EQ(w.money(), 0);
}

TEST(HumanTest, NightVisionShowsOnlyAMonstersTrueForm) {
  for (bool enemy : {true, false}) {
    SCOPED_TRACE(enemy ? "monster" : "ordinary");
    VisitorsWorld w("none");
    Human* h = MakeVisitor(w, {"Cola"}, enemy);
    // The child is looked up before its object is taken, so a template without a "Monster" child
    // fails the assertion below instead of dereferencing null.
    SceneObject* form =
        h->gameObject().transform().Find("Monster") ? &h->transform().Find("Monster")->gameObject() : nullptr;
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->activeSelf());
    w.display()->NightVisionSwitchHandler.Raise(true);
    // The ordinary visitor has the same hidden child, so what decides is the enemy flag and not
    // the presence of the form.
    EXPECT_EQ(form->activeSelf(), enemy);
    w.display()->NightVisionSwitchHandler.Raise(false);
    EXPECT_FALSE(form->activeSelf());
  }
}

TEST(HumanTest, DestroyedVisitorLeavesNoSubscriptionBehind) {
  VisitorsWorld w("none");
  Human* h = MakeVisitor(w, {"Cola"});
  // The counts of one prove that the visitor did subscribe; without them the zeros below would
  // also hold for a visitor that never listened.
  EXPECT_EQ(w.shutterButton()->ShutterCloseHandler.SubscriberCount(), 1u);
  EXPECT_EQ(w.display()->NightVisionSwitchHandler.SubscriberCount(), 1u);
  EXPECT_EQ(w.dialogs()->PlayerRefuseQuestionHandler.SubscriberCount(), 1u);
  SceneObject::Destroy(&h->gameObject());
  // The counts are read after a frame has run, not straight after the call to Destroy.
  w.Frame();
  EXPECT_EQ(w.shutterButton()->ShutterCloseHandler.SubscriberCount(), 0u);
  EXPECT_EQ(w.display()->NightVisionSwitchHandler.SubscriberCount(), 0u);
  EXPECT_EQ(w.dialogs()->PlayerRefuseQuestionHandler.SubscriberCount(), 0u);
  w.CloseShutter();  // nobody left to react
  w.Seconds(3);
}

TEST(HumanTest, WalkingAnimationSwingsTheLegsOnlyWhileWalking) {
  VisitorsWorld w("none");
  Human* h = MakeVisitor(w, {"Cola"});
  auto* anim = h->gameObject().GetComponent<HumanAnimator>();
  Transform* leg = h->transform().Find("LegL");
  float maxSwing = 0;
  for (int i = 0; i < 120; ++i) {
    w.Frame();
    // The leg passes through zero on each swing, so one sample could miss the movement; the
    // largest angle over 120 frames does not.
    maxSwing = std::max(maxSwing, std::abs(leg->localEulerAngles().x));
  }
  EXPECT_TRUE(anim->GetBool("Move"));
  EXPECT_GT(maxSwing, 15.0f);
  w.Seconds(10);  // arrived and standing
  EXPECT_FALSE(anim->GetBool("Move"));
  EXPECT_NEAR(anim->currentSwing(), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace visitors_test

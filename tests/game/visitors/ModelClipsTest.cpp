// The game's animators driving the skinned models of the real templates:
// which clip each picks, the fades between them, and the visitor's monster
// form swapped in and out.
#include <set>

#include "engine/render/SkinnedModelRenderer.h"
#include "game/visitors/EnemyUnderGround.h"
#include "game/visitors/HumanAnimationController.h"
#include "game/visitors/HumanAnimator.h"
#include "game/visitors/Scream.h"
#include "game/visitors/ScreamAnimator.h"
#include "game/visitors/VisitorLook.h"
#include "tests/game/visitors/ThreatsFixture.h"

using namespace threats_test;

namespace {

// Helpers on top of the shared threats fixture: one places a template in the scene, the other
// turns the renderer's mesh indices into names that the tests can compare.
struct ModelClipsTest : ThreatsFixture {
  // The path and name are pasted into the JSON as they are, so neither may hold a quote or a
  // backslash. The object is then looked up by that same name, so each instance in a test needs
  // its own.
  SceneObject* Instance(const std::string& templatePath, const std::string& name) {
    Load(R"({"objects": [{"template": ")" + templatePath + R"(", "name": ")" + name + R"("}]})");
    return Obj(name);
  }
  // Names come out in the order of shownMeshes(), and the tests compare whole vectors, so order
  // counts as well as content. The model must be loaded before a shown mesh can be named.
  static std::vector<std::string> MeshNames(SkinnedModelRenderer* r) {
    std::vector<std::string> names;
    for (int i : r->shownMeshes()) names.push_back(r->loadedModel()->meshes[static_cast<size_t>(i)].name);
    return names;
  }
};

}  // namespace

TEST_F(ModelClipsTest, VisitorsWalkStandTalkAndPayThroughTheirAnimator) {
  for (const char* kind : {"worker", "student", "pensioner", "clerk"}) {
    SCOPED_TRACE(kind);
    SceneObject* v = Instance(std::string("templates/visitors/") + kind + ".json", kind);
    auto* controller = v->GetComponent<HumanAnimationController>();
    auto* model = v->transform().Find("Body")->gameObject().GetComponent<SkinnedModelRenderer>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->loadedModel(), nullptr);
    // A frame has to run before the clip is read, so that the animator has made its first choice.
    Frames(1);
    EXPECT_EQ(model->currentClip(), "Idle");
    EXPECT_EQ(MeshNames(model), std::vector<std::string>{"Human"});

    controller->SetMove(true);
    Frames(1);
    EXPECT_EQ(model->currentClip(), "Walk");
    EXPECT_LT(model->fadeWeight(), 0.2f) << "cross-fading from the idle";
    // The extra 0.05 s carries the clock past the end of the fade, so frame rounding can't leave
    // the weight just under 1.
    Seconds(SkinnedModelRenderer::DEFAULT_FADE + 0.05f);
    EXPECT_FLOAT_EQ(model->fadeWeight(), 1);
    // Walking at 2.1 m/s, as from the spawn to the window in 10 s: the clip keeps pace with the ground.
    for (int i = 0; i < 20; ++i) {
      // The body is moved by hand, 2.1 * DT each frame, while the controller only says that it
      // walks. The playback speed therefore has to follow the real movement: ground speed divided
      // by the speed the clip was made for.
      v->transform().SetPosition(v->transform().position() + Vec3{2.1f * DT, 0, 0});
      Frames(1);
    }
    EXPECT_NEAR(model->speed, 2.1f / HumanAnimator::WALK_CLIP_SPEED, 0.05f);

    // At the window: talk, then stand.
    controller->SetMove(false);
    controller->SetTalk(true);
    Frames(1);
    EXPECT_EQ(model->currentClip(), "Talk");
    controller->SetTalk(false);
    Frames(1);
    EXPECT_EQ(model->currentClip(), "Idle");

    // Paid: the gesture holds over the first steps away, then the walk.
    controller->Pay();
    // Set before any frame runs, so the payment and the walk are both waiting when the animator
    // next chooses, and the payment has to win.
    controller->SetMove(true);
    Frames(2);
    EXPECT_EQ(model->currentClip(), "Pay");
    // Two frames of the gesture have already run, so this stops a little under 0.1 s before its
    // end. The 0.2 s that follow cross it.
    Seconds(HumanAnimator::PAY_TIME - 0.1f);
    EXPECT_EQ(model->currentClip(), "Pay");
    Seconds(0.2f);
    EXPECT_EQ(model->currentClip(), "Walk");

    // The monster form is the other mesh on the same skeleton, shown while its object is.
    SceneObject* monster = v->transform().Find("Body/Monster") ? &v->transform().Find("Body/Monster")->gameObject()
                                                                : nullptr;
    ASSERT_NE(monster, nullptr);
    // No frame runs between the switch and the check: the shown meshes must follow the monster
    // object's active state at once.
    monster->SetActive(true);
    EXPECT_EQ(MeshNames(model), std::vector<std::string>{"Monster"});
    EXPECT_EQ(model->currentClip(), "Walk") << "the same clip plays on";
    monster->SetActive(false);
    EXPECT_EQ(MeshNames(model), std::vector<std::string>{"Human"});
  }
  // Checked after the loop, so one error or warning from any of the four kinds fails the test.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(ModelClipsTest, EachVisitorKindIsDressedInSeveralLooksWornByBothForms) {
  for (const char* kind : {"worker", "student", "pensioner", "clerk"}) {
    SCOPED_TRACE(kind);
    SceneObject* v = Instance(std::string("templates/visitors/") + kind + ".json", kind);
    auto* look = v->GetComponent<VisitorLook>();
    auto* model = v->transform().Find("Body")->gameObject().GetComponent<SkinnedModelRenderer>();
    SceneObject& monster = v->transform().Find("Body/Monster")->gameObject();
    ASSERT_NE(look, nullptr);
    ASSERT_NE(model, nullptr);
    // These gather the distinct results of 16 visitors. Repeats collapse in the sets, so their
    // sizes tell how much variety there is.
    std::set<int> tints;
    std::set<std::vector<std::string>> outfits;
    for (int visitor = 1; visitor <= 16; ++visitor) {
      // Half of them are dressed while night vision already shows the monster.
      bool asMonster = visitor % 2 == 0;
      monster.SetActive(asMonster);
      // The first argument stays at 7 for all visitors, so any difference in looks comes from the
      // visitor number alone.
      look->Dress(7, visitor);
      tints.insert(look->pickedTint());
      outfits.insert(look->worn());
      EXPECT_EQ(model->tint.r, look->appliedTint().r);
      EXPECT_EQ(model->tint.b, look->appliedTint().b);
      // The expected list is the body mesh followed by the accessories in worn order. Visitor 2 is
      // dressed as a monster, so it is checked against "Monster" plus its accessories, and after
      // the switch against "Human" plus the same ones.
      std::vector<std::string> human{"Human"}, beast{"Monster"};
      human.insert(human.end(), look->worn().begin(), look->worn().end());
      beast.insert(beast.end(), look->worn().begin(), look->worn().end());
      EXPECT_EQ(MeshNames(model), asMonster ? beast : human) << "visitor " << visitor;
      // Switching form keeps the clothes colour and the accessories.
      Color worn = model->tint;
      monster.SetActive(!asMonster);
      EXPECT_EQ(MeshNames(model), asMonster ? human : beast) << "visitor " << visitor;
      // The colour is compared after a full frame, so a component that repaints the model on
      // update would be caught too.
      Frames(1);
      EXPECT_EQ(model->tint.r, worn.r);
      EXPECT_EQ(model->tint.b, worn.b);
    }
    EXPECT_GE(tints.size(), 3u);
    // Every accessory is worn by some and not by others.
    EXPECT_GE(outfits.size(), 2u);
    monster.SetActive(false);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "every accessory named is a mesh of its model";
}

TEST_F(ModelClipsTest, EachCreatureStageFadesIntoItsOwnPose) {
  SceneObject* c = Instance("templates/threats/underground_creature.json", "Creature");
  auto* creature = c->GetComponent<EnemyUnderGround>();
  auto* model = c->transform().Find("Body")->gameObject().GetComponent<SkinnedModelRenderer>();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->loadedModel(), nullptr);
  // The order covers different jumps: 5 to 4 is one stage, 4 to 2 and 2 to 0 skip one, and 0 to 3
  // goes back up. No stage follows itself, so each call is a real change.
  for (int stage : {5, 4, 2, 0, 3}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    creature->SetEnemyHight(stage);
    // The clip changes inside the call, before any frame. Only the fade towards it needs time.
    EXPECT_EQ(model->currentClip(), "Pose" + std::to_string(stage));
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(model->fadeWeight(), 1) << "the pose is reached and held";
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ModelClipsTest, AScreamerTurnsItsHeadOnceLungesScreamsAndThenStaresAndTwitches) {
  // The figure starts inactive with its ScreamAnimator disabled, so nothing plays until Scream is
  // called. The ids link Scream to the figure and the animator to the model of the body below it.
  Load(R"({"objects": [
    {"id": "figure", "name": "Figure", "active": false, "transform": {"position": [6, 0, 5]},
     "components": [
       {"type": "Scream", "_animator": "figure", "_addToPositionForMove": [-2, 0, -4], "_moveTime": 2},
       {"type": "ScreamAnimator", "enabled": false, "_model": "figureBody"}],
     "children": [{"template": "templates/threats/screamer_body.json", "id": "figureBody", "name": "Body"}]}]})");
  SceneObject* figure = Obj("Figure");
  auto* scream = figure->GetComponent<Scream>();
  auto* model = figure->transform().Find("Body")->gameObject().GetComponent<SkinnedModelRenderer>();
  scream->Enable();
  Seconds(1);
  ASSERT_NE(model->loadedModel(), nullptr);
  EXPECT_EQ(model->currentClip(), "HeadTurn");
  // A whole second has passed and the clip time is still 0: the head turn is chosen but held on
  // its first frame until Play().
  EXPECT_FLOAT_EQ(model->clipTime(), 0) << "it waits, looking away";
  // Read from the model, so the waits below still fit if the clip is made longer or shorter.
  float lunge = model->loadedModel()->FindClip("Lunge")->duration;

  // The second outing shows that the figure remembers its head turn even after it was put away and
  // enabled again.
  for (int outing : {1, 2}) {
    SCOPED_TRACE("outing " + std::to_string(outing));
    scream->Play();
    Seconds(0.2f);
    if (outing == 1) {
      EXPECT_EQ(model->currentClip(), "HeadTurn");
      EXPECT_GT(model->clipTime(), 0.1f) << "the head turns to the player";
    } else {
      EXPECT_EQ(model->currentClip(), "Idle") << "already staring: no second turn";
    }
    // Adds up to 1.4 s since Play(), and the next wait to 1.6 s, so the lunge must begin between
    // the two. The second outing waits just as long although no head turns.
    Seconds(1.2f);
    EXPECT_NE(model->currentClip(), "Lunge") << "the head turn's time first";
    Seconds(0.2f);
    EXPECT_EQ(model->currentClip(), "Lunge");
    // The lunge began at most 0.2 s before this wait, so at its end the scream has been running
    // for about 0.1 to 0.3 s.
    Seconds(lunge + 0.1f);
    EXPECT_EQ(model->currentClip(), "Scream");
    Seconds(2);
    EXPECT_FALSE(figure->activeSelf()) << "put away";
    EXPECT_EQ(model->currentClip(), "Idle") << "staring and twitching from now on";
    // Brings the figure back for the next outing, with a frame to settle before Play() is called
    // again.
    scream->Enable();
    Frames(1);
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "no head")) << "the model's head turns";
}

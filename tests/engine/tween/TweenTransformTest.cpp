/*
 * Runs tweens on scene objects through a real engine loop and checks the values they leave on the
 * transforms after a known number of frames. A tween call only registers the work with the shared
 * TweenManager. The engine's frames then advance it, so expectations are written as elapsed time
 * against duration. The tests cover easing and completion, tweens and sequences whose objects are
 * destroyed, scaled and real time, control by target or id, and shakes that must end where they
 * began.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/TweenManager.h"
#include "engine/core/TweenTransform.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {

// Sixty frames make one second, so Frames(30) is half of a one-second tween.
constexpr float DT = 1.0f / 60;

// A running engine with one empty scene, advanced a fixed step at a time.
class TweenTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed gives each test the same random sequence, whichever tests ran before it.
    Random::Seed(1);
    scene = engine.CreateEmptyScene("tween test");
    object = scene->CreateObject("Prop");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(DT);
  }
  Engine engine;
  Scene* scene = nullptr;
  SceneObject* object = nullptr;
};

TEST_F(TweenTransformTest, MovesScalesAndRotatesThroughTheFrameLoop) {
  Transform& t = object->transform();
  bool done = false;
  DoLocalMove(t, {0, 2, 0}, 1).SetEase(EaseType::Linear).OnComplete([&] { done = true; });
  // This scale lasts 0.5 s, so it ends exactly at frame 30 while the move and the rotation are
  // only halfway: y is 1 of 2, and the turn is 45 of 90.
  DoScale(t, 3, 0.5f).SetEase(EaseType::Linear);
  DoLocalRotate(t, Vec3{0, 90, 0}, 1).SetEase(EaseType::Linear);
  Frames(30);
  EXPECT_NEAR(t.localPosition().y, 1, 1e-3f);
  EXPECT_EQ(t.localScale(), (Vec3{3, 3, 3}));
  EXPECT_LT(Angle(t.localRotation(), Quat::Euler(0, 45, 0)), 0.1f);
  EXPECT_FALSE(done);
  Frames(30);
  EXPECT_TRUE(done);
  EXPECT_NEAR(t.localPosition().y, 2, 1e-5f);
  EXPECT_LT(Angle(t.localRotation(), Quat::Euler(0, 90, 0)), 0.05f);
}

TEST_F(TweenTransformTest, WorldMoveUnderAParent) {
  SceneObject* parent = scene->CreateObject("Parent");
  parent->transform().SetLocalPosition({10, 0, 0});
  object->transform().SetParent(&parent->transform(), false);
  // The target is in world space. With the parent at x = 10, reaching world 12 must leave a local
  // x of 12 - 10 = 2.
  DoMove(object->transform(), {12, 0, 0}, 0.5f);
  Frames(30);
  EXPECT_NEAR(Distance(object->transform().position(), {12, 0, 0}), 0, 1e-4f);
  EXPECT_NEAR(object->transform().localPosition().x, 2, 1e-4f);
}

TEST_F(TweenTransformTest, ATweenDiesWithItsTarget) {
  bool completed = false;
  TweenHandle move = DoLocalMove(object->transform(), {5, 0, 0}, 1).OnComplete([&] { completed = true; });
  TweenHandle shake = DoShakePosition(object->transform(), 1, {{1, 1, 1}, 10, 90, false, true});
  Frames(10);
  SceneObject::Destroy(object);
  Frames(1);  // the object goes at the end of this frame
  Frames(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(shake.IsActive());
  // By now 72 frames have passed, more than the 60 the move needed, so a tween still running would
  // have called its completion callback.
  Frames(60);
  EXPECT_FALSE(completed);
  EXPECT_EQ(TweenManager::Get().ActiveCount(), 0);
}

TEST_F(TweenTransformTest, ASequenceWhoseTargetsAreGoneDiesToo) {
  SceneObject* other = scene->CreateObject("Other");
  auto seq = TweenManager::Get().CreateSequence();
  seq.Append(DoScale(object->transform(), 2, 0.5f)).Append(DoScale(other->transform(), 2, 0.5f));
  // Endless looping rules out a natural finish: the sequence can become inactive only because its
  // targets are gone.
  seq.SetLoops(-1);
  Frames(5);
  SceneObject::Destroy(object);
  Frames(40);
  EXPECT_TRUE(seq.IsActive());                                   // one of its targets is still there
  // 45 frames are 0.75 s, which is 0.25 s into the second 0.5 s step. OutQuad at one half gives 1
  // - 0.5 * 0.5 = 0.75, so the scale is 1 + 0.75.
  EXPECT_NEAR(other->transform().localScale().x, 1.75f, 1e-3f);  // halfway through its OutQuad step
  SceneObject::Destroy(other);
  Frames(70);
  EXPECT_FALSE(seq.IsActive());

  // A paused sequence notices too (nothing would ever resume it for its targets).
  SceneObject* third = scene->CreateObject("Third");
  auto paused = TweenManager::Get().CreateSequence();
  paused.Append(DoScale(third->transform(), 2, 0.5f));
  paused.SetLoops(-1).SetId("Paused");
  Frames(5);
  TweenManager::Get().Pause("Paused");
  SceneObject::Destroy(third);
  Frames(2);
  EXPECT_FALSE(paused.IsActive());
  EXPECT_EQ(TweenManager::Get().ActiveCount(), 0);
}

TEST_F(TweenTransformTest, TimeScaleZeroFreezesScaledTweensOnly) {
  SceneObject* ui = scene->CreateObject("Hint");
  DoLocalMoveX(object->transform(), 1, 1).SetEase(EaseType::Linear);
  DoLocalMoveX(ui->transform(), 1, 1).SetEase(EaseType::Linear).SetUpdate(true);
  Time::SetTimeScale(0);
  Frames(30);
  EXPECT_FLOAT_EQ(object->transform().localPosition().x, 0);
  EXPECT_NEAR(ui->transform().localPosition().x, 0.5f, 1e-3f);
  // The first object starts its progress only here. Its 30 frozen frames add nothing, so another
  // 30 bring it to 0.5 and not to 1.
  Time::SetTimeScale(1);
  Frames(30);
  EXPECT_NEAR(object->transform().localPosition().x, 0.5f, 1e-3f);
}

TEST_F(TweenTransformTest, ByTargetCallsReachEveryTweenOfThatTransform) {
  Transform& t = object->transform();
  DoLocalMoveY(t, 1, 1).SetEase(EaseType::Linear);
  DoScale(t, 2, 1).SetEase(EaseType::Linear);
  SceneObject* other = scene->CreateObject("Other");
  DoScale(other->transform(), 2, 1).SetEase(EaseType::Linear);
  auto& tweens = TweenManager::Get();
  // The count returned covers the move and the scale of this transform. The other object's scale
  // keeps running and reaches 1.5 meanwhile.
  EXPECT_EQ(tweens.Pause(&t), 2);
  Frames(30);
  EXPECT_FLOAT_EQ(t.localPosition().y, 0);
  EXPECT_NEAR(other->transform().localScale().x, 1.5f, 1e-3f);
  EXPECT_EQ(tweens.Play(&t), 2);
  Frames(15);
  EXPECT_NEAR(t.localPosition().y, 0.25f, 1e-3f);
  // Killing with true jumps to the end values first, so y goes from 0.25 straight to 1 without
  // another frame.
  EXPECT_EQ(tweens.Kill(&t, true), 2);
  EXPECT_FLOAT_EQ(t.localPosition().y, 1);
  EXPECT_EQ(t.localScale(), (Vec3{2, 2, 2}));
}

TEST_F(TweenTransformTest, ShakesAndPunchesReturnToTheirStart) {
  Transform& t = object->transform();
  t.SetLocalPosition({1, 2, 3});
  t.SetLocalRotation(Quat::Euler(0, 30, 0));
  DoShakePosition(t, 0.5f, {{0.2f, 0.2f, 0.2f}, 20, 90, false, true});
  DoShakeRotation(t, 0.5f, {{10, 10, 10}, 20, 90, false, true});
  DoPunchScale(t, {0.2f, 0.2f, 0.2f}, 0.5f);
  Frames(10);
  EXPECT_GT(Distance(t.localPosition(), {1, 2, 3}) + Angle(t.localRotation(), Quat::Euler(0, 30, 0)), 0.01f);
  // 40 frames are about 0.67 s, past the 0.5 s duration. Position and scale are compared exactly,
  // so the last step has to restore the start value and not merely come near it.
  Frames(30);
  EXPECT_EQ(t.localPosition(), (Vec3{1, 2, 3}));
  EXPECT_LT(Angle(t.localRotation(), Quat::Euler(0, 30, 0)), 0.01f);
  EXPECT_EQ(t.localScale(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace engine

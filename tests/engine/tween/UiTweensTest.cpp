/*
 * Checks the tween shortcuts for interface elements on one arrow loaded from JSON, which carries a
 * rect transform, an image and a canvas group. The tests start tweens on these parts, run the
 * engine for a span of seconds and read the properties back. They also cover a looping sequence on
 * real time that is stopped by its id, and tweens that end when their element is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/TweenManager.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiTweens.h"

namespace engine {
namespace {

class UiTweensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [
      {"id": "arrow", "name": "Arrow", "rectTransform": {"anchoredPosition": [-85, 40]},
       "components": [{"type": "CanvasGroup"}, {"type": "Image", "color": [1, 0, 0, 1]}]}]})"),
                              "ui-tweens.json");
    arrow = scene->Find("Arrow");
    rect = dynamic_cast<RectTransform*>(&arrow->transform());
    image = arrow->GetComponent<Image>();
    group = arrow->GetComponent<CanvasGroup>();
    // The cast gives null if the loader made a plain transform. A fatal failure in SetUp keeps the
    // test body from running, so the tests can dereference rect.
    ASSERT_NE(rect, nullptr);
  }
  void Seconds(float s) {
    // Adding 0.5 before the cast rounds to the nearest frame: 0.25 s gives 15 frames, 0.1 s gives
    // 6.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine.Frame(1.0f / 60);
  }
  Engine engine;
  // This initialiser uses engine, so engine must stay declared above it: members are initialised
  // in declaration order.
  Scene* scene = engine.CreateEmptyScene("ui tweens");
  SceneObject* arrow = nullptr;
  RectTransform* rect = nullptr;
  Image* image = nullptr;
  CanvasGroup* group = nullptr;
};

TEST_F(UiTweensTest, EachShortcutChangesItsPropertyOverTime) {
  DoFade(*group, 0, 1).SetEase(EaseType::Linear);
  DoColor(*image, Color{0, 0, 1, 0}, 1).SetEase(EaseType::Linear);
  DoFillAmount(*image, 0.5f, 1).SetEase(EaseType::Linear);
  DoAnchorPosX(*rect, -115, 1).SetEase(EaseType::Linear);
  DoAnchorPosY(*rect, 0, 1).SetEase(EaseType::Linear);
  Seconds(0.5f);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(image->color().r, 0.5f, 1e-3f);
  EXPECT_NEAR(image->color().b, 0.5f, 1e-3f);
  EXPECT_NEAR(image->fillAmount(), 0.75f, 1e-3f);
  // Halfway from -85 to -115 is -100, and halfway from 40 to 0 is 20. The two axes have separate
  // tweens, and neither may overwrite the other's.
  EXPECT_NEAR(rect->anchoredPosition().x, -100, 1e-2f);
  EXPECT_NEAR(rect->anchoredPosition().y, 20, 1e-2f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(group->alpha(), 0);
  EXPECT_EQ(image->color(), (Color{0, 0, 1, 0}));
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{-115, 0}));

  // A graphic's fade keeps its colour; a move of both axes at once.
  image->SetColor({0.2f, 0.4f, 0.6f, 1});
  DoFade(*image, 0.3f, 0.5f);
  DoAnchorPos(*rect, {5, 5}, 0.5f);
  Seconds(0.5f);
  EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 0.3f}));
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{5, 5}));
}

TEST_F(UiTweensTest, TheLessonArrowLoopStopsById) {
  // To A in 0.5 s, then to B in 0.5 s, restarting from A; on real time.
  auto seq = TweenManager::Get().CreateSequence();
  seq.Append(DoAnchorPosX(*rect, -115, 0.5f)).Append(DoAnchorPosX(*rect, -85, 0.5f));
  seq.SetLoops(-1).SetUpdate(true).SetId("Lesson");
  Time::SetTimeScale(0);
  Seconds(2.5f);
  // One loop takes 1 s, so 2.5 s is two full loops plus the first step, which ends at -115. Time
  // scale is 0, so only real time can have moved it.
  EXPECT_NEAR(rect->anchoredPosition().x, -115, 1e-2f);
  EXPECT_EQ(TweenManager::Get().Kill("Lesson"), 1);
  // A loop still alive would be on its way back to -85 by now.
  Seconds(0.25f);
  EXPECT_NEAR(rect->anchoredPosition().x, -115, 1e-2f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(UiTweensTest, InterfaceTweensDieWithTheirElement) {
  TweenHandle fade = DoFade(*group, 0, 1), move = DoAnchorPos(*rect, {0, 0}, 1), color = DoColor(*image, {}, 1);
  Seconds(0.25f);
  SceneObject::Destroy(arrow);
  Seconds(0.1f);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(color.IsActive());
}

}  // namespace
}  // namespace engine

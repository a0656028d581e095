/*
 * Checks ImageFlashing, which pulses an Image's alpha between 0.3 and 1 through a tween registered
 * under a name. Pausing and resuming act on that name, so HintA and HintB stop and start together
 * while Other runs on its own. The tests let time run and read the alpha together with
 * TweenManager's counts for the name.
 */
#include <gtest/gtest.h>

#include "engine/core/TweenManager.h"
#include "engine/ui/Image.h"
#include "game/ui/ImageFlashing.h"
#include "tests/game/ui/UiHelpersFixture.h"

namespace uihelpers {
namespace {

// Two hints flash under one name (one resumes when enabled again, one does
// not); a third flashes under its own name.
constexpr const char* SCENE = R"({"objects": [
  {"id": "a", "name": "HintA", "rectTransform": {}, "components": [{"type": "Image", "color": [1, 0.5, 0, 1]},
    {"type": "ImageFlashing", "_tweenName": "Hint", "_delay": 0.5, "_playOnEnable": true}]},
  {"id": "b", "name": "HintB", "rectTransform": {}, "components": [{"type": "Image"},
    {"type": "ImageFlashing", "_tweenName": "Hint", "_delay": 0.5, "_playOnEnable": false}]},
  {"id": "c", "name": "Other", "rectTransform": {}, "components": [{"type": "Image"},
    {"type": "ImageFlashing", "_tweenName": "Other", "_delay": 0}]}
]})";

struct ImageFlashingTest : UiHelpersFixture {
  void SetUp() override {
    Load(SCENE);
    a = Get<Image>("HintA");
    b = Get<Image>("HintB");
    c = Get<Image>("Other");
  }
  Image *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ImageFlashingTest, PulsesBetweenLowAndFullAlphaWithoutEnd) {
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(a->alpha(), 1);  // still waiting for its delay
  Seconds(0.25f);
  // The delay ends at 0.5 s and the pulse begins at its low end, then takes one second up and one
  // second down.
  EXPECT_NEAR(a->alpha(), 0.3f, 0.02f);
  Seconds(1);
  EXPECT_NEAR(a->alpha(), 1, 0.02f);
  Seconds(1);
  EXPECT_NEAR(a->alpha(), 0.3f, 0.02f);
  // 30 s is 15 whole pulses of 2 s, so the alpha must be back at the low end.
  Seconds(30);
  EXPECT_NEAR(a->alpha(), 0.3f, 0.02f);
  Seconds(1);
  EXPECT_NEAR(a->alpha(), 1, 0.02f);
  EXPECT_FLOAT_EQ(a->color().g, 0.5f);  // the colour is kept
  EXPECT_EQ(TweenManager::Get().PlayingCount("Hint"), 2);
}

TEST_F(ImageFlashingTest, DisablingOneImagePausesEveryImageOfItsName) {
  // 0.75 s into the rise, away from both ends, so a pulse that kept running would show as a
  // changed alpha.
  Seconds(1.25f);
  a->gameObject().SetActive(false);
  // The disabled image is made transparent, while its partner keeps the alpha it had when the
  // pause came.
  EXPECT_FLOAT_EQ(a->alpha(), 0);
  const float frozenB = b->alpha(), cBefore = c->alpha();
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(b->alpha(), frozenB);
  EXPECT_NE(c->alpha(), cBefore);
  EXPECT_EQ(TweenManager::Get().PlayingCount("Hint"), 0);
  EXPECT_EQ(TweenManager::Get().PlayingCount("Other"), 1);
}

TEST_F(ImageFlashingTest, EnablingAgainResumesAfterTheDelayOnlyWithPlayOnEnable) {
  Seconds(1.25f);
  a->gameObject().SetActive(false);
  b->gameObject().SetActive(false);
  Seconds(1);
  b->gameObject().SetActive(true);  // _playOnEnable false: stays paused
  Seconds(1);
  // The 0 comes from HintB's own disabling, and nothing has moved it since.
  EXPECT_FLOAT_EQ(b->alpha(), 0);
  EXPECT_EQ(TweenManager::Get().PlayingCount("Hint"), 0);

  a->gameObject().SetActive(true);  // _playOnEnable: resumes both after 0.5 s
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(a->alpha(), 0);
  // Halfway through the delay the tweens are still paused, so neither counts as playing.
  EXPECT_EQ(TweenManager::Get().PlayingCount("Hint"), 0);
  Seconds(0.25f);
  EXPECT_EQ(TweenManager::Get().PlayingCount("Hint"), 2);
  const float b0 = b->alpha();
  Seconds(0.25f);
  EXPECT_NE(b->alpha(), b0);
}

TEST_F(ImageFlashingTest, ThePulseDiesWithItsImage) {
  Seconds(1);
  SceneObject::Destroy(&a->gameObject());
  Seconds(3);
  // Of the two tweens named "Hint", HintB's is the one left. The three seconds before this give a
  // leftover tween time to touch the destroyed image.
  EXPECT_EQ(TweenManager::Get().ActiveCount("Hint"), 1);
}

}  // namespace
}  // namespace uihelpers

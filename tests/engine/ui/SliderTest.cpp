/*
 * Drives one slider, built from JSON, by presses and drags, and checks its value, the changes it
 * raises and where its fill and handle land on screen. The fixture keeps a pointer to the slider
 * and records each raised value in changes, which tests clear before a sequence they want to judge
 * alone. With the scene's range of 0 to 10 over 380 pixels, one unit is 38 pixels wide.
 */
#include "UiFixture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

using namespace uitest;

namespace {
// A 400x40 slider at the screen centre; its fill area and handle area are
// inset by 10 on each side, so values run from x = 770 (min) to 1150 (max).
const char* kSliderScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
   "children": [
     {"id": "slider", "name": "Volume", "rectTransform": {"sizeDelta": [400, 40]},
      "components": [{"type": "Image"},
                     {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 5,
                      "fillRect": "fill", "handleRect": "handle"}],
      "children": [
        {"id": "fillArea", "name": "Fill Area",
         "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, 0]},
         "children": [{"id": "fill", "name": "Fill",
                       "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]},
                       "components": [{"type": "Image", "raycastTarget": false}]}]},
        {"id": "handleArea", "name": "Handle Slide Area",
         "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, 0]},
         "children": [{"id": "handle", "name": "Handle",
                       "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [20, 0]},
                       "components": [{"type": "Image"}]}]}]}]}]})";

struct SliderTest : UiFixture {
  Slider* slider = nullptr;
  std::vector<float> changes;
  void SetUp() override {
    Load(kSliderScene);
    slider = Get<Slider>("Canvas/Volume");
    // Subscribed before the first frame, so a change raised while that frame runs would show up in
    // changes.
    slider->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
    Frame();
  }
  // The path must name an object with a rectTransform, as the result of the cast is used without a
  // check.
  UiRect ScreenRectOf(const std::string& path) {
    return dynamic_cast<RectTransform*>(&Obj(path)->transform())->screenRect();
  }
};
}  // namespace

// 5 is halfway along the range, so the fill's right edge and the handle's centre both belong at
// 770 + 380 / 2 = 960.
TEST_F(SliderTest, SceneValueShowsInTheFillAndHandle) {
  EXPECT_EQ(slider->value(), 5);
  UiRect fill = ScreenRectOf("Canvas/Volume/Fill Area/Fill");
  EXPECT_NEAR(fill.x, 770, 1e-3f);
  EXPECT_NEAR(fill.x + fill.width, 960, 1e-3f);
  EXPECT_NEAR(ScreenRectOf("Canvas/Volume/Handle Slide Area/Handle").center().x, 960, 1e-3f);
  EXPECT_TRUE(changes.empty()) << "loading a value is no change";
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueAlongTheFillArea) {
  struct Case {
    float pressX;
    std::vector<float> dragXs;
    float value;
    std::vector<float> changes;
  } cases[] = {
      {960, {}, 5, {}},                           // the current value: nothing raised
      {770, {}, 0, {0}},                          // left end
      {1150, {}, 10, {10}},                       // right end
      {845, {}, 2, {2}},                          // 75/380 of 10 rounds to 2
      {960, {1150, 1500, 770, 200}, 0, {10, 0}},  // past the ends clamps; repeats are not changes
      {790, {800, 810}, 1, {1}},                  // 0.53, 0.79 and 1.05 all round to 1
  };
  for (const auto& c : cases) {
    // Every case starts from 5, set without raising a change, so the recorded list holds only what
    // the finger caused.
    slider->SetValueWithoutNotify(5);
    changes.clear();
    Down(1, {c.pressX, 540});
    // The drags run at y = 545 while the press is at 540; the expected values depend on x alone.
    for (float x : c.dragXs) MoveTo(1, {x, 545});
    Up(1, {c.dragXs.empty() ? c.pressX : c.dragXs.back(), 545});
    EXPECT_EQ(slider->value(), c.value) << "press at " << c.pressX;
    EXPECT_EQ(changes, c.changes) << "press at " << c.pressX;
  }
  // The fill follows the finger.
  Down(1, {1055, 540});
  // The finger stays down while the fill is measured. Its edge is expected at 1074, the place of
  // the rounded value 8, and not under the finger at 1055.
  Frame();
  UiRect fill = ScreenRectOf("Canvas/Volume/Fill Area/Fill");
  EXPECT_NEAR(fill.x + fill.width, 770 + 380 * 0.8f, 1e-3f);  // 7.5 rounds to 8, and the fill shows 8
  EXPECT_EQ(slider->value(), 8);
  Up(1, {1055, 540});
}

TEST_F(SliderTest, FractionalRangeLockedSliderAndPressesElsewhere) {
  slider->SetWholeNumbers(false);
  slider->SetMinValue(0.1f);
  slider->SetMaxValue(1.0f);
  changes.clear();
  // Three quarters along a range of 0.1 to 1.0 gives 0.1 + 0.9 * 0.75 = 0.775, which also shows
  // that the minimum is added and nothing is rounded.
  Down(1, {770 + 380 * 0.75f, 540});
  EXPECT_NEAR(slider->value(), 0.775f, 1e-4f);
  Up(1, {770 + 380 * 0.75f, 540});

  slider->SetInteractable(false);
  Down(1, {770, 540});
  MoveTo(1, {1150, 540});
  Up(1, {1150, 540});
  EXPECT_NEAR(slider->value(), 0.775f, 1e-4f) << "a locked slider stays put";

  slider->SetInteractable(true);
  // (100, 100) is outside the slider, so this touch never pressed it, even though it later passes
  // over the right end.
  Down(2, {100, 100});
  MoveTo(2, {1150, 540});
  Up(2, {1150, 540});
  EXPECT_NEAR(slider->value(), 0.775f, 1e-4f) << "a drag that began elsewhere is not the slider's";

  changes.clear();
  // 7 is above the maximum of 1.0. The change raised must carry the clamped value, not the one
  // asked for.
  slider->SetValue(7);
  EXPECT_EQ(slider->value(), 1.0f) << "values from code are clamped too";
  EXPECT_EQ(changes, (std::vector<float>{1.0f}));
}

// The scene ties the slider to its fill and handle by id, so a clone has to point these references
// at its own children, or dragging the copy would move the original's fill.
TEST_F(SliderTest, ACopyOfTheSliderDrivesItsOwnFill) {
  SceneObject* original = Obj("Canvas/Volume");
  SceneObject* copy = SceneLoader::Clone(*original, &Obj("Canvas")->transform());
  ASSERT_NE(copy, nullptr);
  auto* rt = dynamic_cast<RectTransform*>(&copy->transform());
  ASSERT_NE(rt, nullptr) << "the copy keeps an interface rectangle";
  // Moves the copy up to y = 740. At the original's place the two would overlap and a press could
  // not tell them apart.
  rt->SetAnchoredPosition({0, 200});
  auto* s = copy->GetComponent<Slider>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->value(), 5);
  // Fill's parent is Fill Area, and the parent of that is the slider object, so two steps up from
  // the copy's fill must reach the copy itself.
  EXPECT_EQ(s->fillRect()->gameObject().transform().parent()->parent(), &copy->transform())
      << "references inside the copy point into the copy";
  Frame();
  Down(1, {1150, 740});
  Up(1, {1150, 740});
  EXPECT_EQ(s->value(), 10);
  EXPECT_EQ(slider->value(), 5) << "the original is untouched";
}

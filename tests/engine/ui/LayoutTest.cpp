/*
 * Checks where interface elements end up, from the placement arithmetic alone up to whole scenes.
 * The first two tests call static functions with tables of numbers and need no scene. The others
 * load JSON through the shared fixture, run frames so that the layout is worked out, and compare
 * rectangles in canvas units or screen pixels, with y growing upwards. Some checks deliberately
 * read a value without a frame in between, because that value must follow a change at once.
 * Expected numbers come from the anchors, size and scale in the scene text, so changing that text
 * means working them out again.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "engine/core/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace uitest;

namespace {

// The inputs of one placement and its two results. rect is measured from the element's own pivot,
// so a centred 40x20 element starts at (-20, -10), while pivotInParent is that pivot in the
// parent's coordinates.
struct PlaceCase {
  const char* name;
  UiRect parent;
  Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
  UiRect rect;
  Vec2 pivotInParent;
};

// The size is the anchor span times the parent's size, plus sizeDelta. The pivot sits at its own
// fraction of the anchor span, moved by the anchored position. For the top-left pivot case the
// size is 200-10 by 100-10, or 190x90; the pivot lands at (0+5, 100-5) = (5, 95), and the
// rectangle starts at (0, -90) because the pivot is on its upper edge.
const PlaceCase kPlaceCases[] = {
    {"pinned centre",
     {0, 0, 200, 100},
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {40, 20},
     {-20, -10, 40, 20},
     {100, 50}},
    {"pinned bottom-left, pivot at its corner",
     {0, 0, 200, 100},
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 5},
     {40, 20},
     {0, 0, 40, 20},
     {10, 5}},
    {"pinned top-right, pulled inwards",
     {0, 0, 200, 100},
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -5},
     {40, 20},
     {-40, -20, 40, 20},
     {190, 95}},
    {"stretched over the parent",
     {0, 0, 200, 100},
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {0, 0},
     {-100, -50, 200, 100},
     {100, 50}},
    {"stretched with margins",
     {0, 0, 200, 100},
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-20, -10},
     {-90, -45, 180, 90},
     {100, 50}},
    {"bottom bar stretched across",
     {0, 0, 200, 100},
     {0, 0},
     {1, 0},
     {.5f, 0},
     {0, 0},
     {0, 30},
     {-100, 0, 200, 30},
     {100, 0}},
    {"stretched, top-left pivot, offset",
     {0, 0, 200, 100},
     {0, 0},
     {1, 1},
     {0, 1},
     {5, -5},
     {-10, -10},
     {0, -90, 190, 90},
     {5, 95}},
    {"parent whose origin is its centre",
     {-100, -50, 200, 100},
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {3, 4},
     {10, 10},
     {-5, -5, 10, 10},
     {3, 4}},
    {"anchors at a quarter and three quarters",
     {0, 0, 200, 100},
     {.25f, .25f},
     {.75f, .75f},
     {.5f, .5f},
     {0, 0},
     {0, 0},
     {-50, -25, 100, 50},
     {100, 50}},
};

// The tolerance absorbs float rounding. The label goes into each failure, since the table tests
// call this many times from the same line.
void ExpectRect(const UiRect& got, const UiRect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

}  // namespace

// Both results are compared because an error in the pivot's place would not show in rect, which is
// relative to that pivot.
TEST(RectPlacement, AnchorsPivotAndSizeGiveTheRectangle) {
  for (const auto& c : kPlaceCases) {
    auto p = RectTransform::Place(c.parent, c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
    ExpectRect(p.rect, c.rect, c.name);
    EXPECT_NEAR(p.pivotInParent.x, c.pivotInParent.x, 1e-3f) << c.name;
    EXPECT_NEAR(p.pivotInParent.y, c.pivotInParent.y, 1e-3f) << c.name;
  }
}

// The blend is made between the logarithms of the two ratios, which multiplies them instead of
// averaging. For 1080x1080 against 1920x1080 the ratios are 0.5625 and 1, so match 0.5 gives
// sqrt(0.5625) = 0.75, where a plain average would give 0.78125. Match 0 takes the width ratio
// alone and match 1 the height ratio alone.
TEST(CanvasScale, BlendsWidthAndHeightRatiosLogarithmically) {
  struct Case {
    Vec2 screen, reference;
    float match, factor;
  } cases[] = {
      {{1920, 1080}, {1920, 1080}, 0.5f, 1},
      {{3840, 2160}, {1920, 1080}, 0.0f, 2},
      {{3840, 2160}, {1920, 1080}, 1.0f, 2},
      {{1280, 720}, {1920, 1080}, 0.5f, 2.0f / 3.0f},
      {{1080, 1080}, {1920, 1080}, 0.0f, 0.5625f},
      {{1080, 1080}, {1920, 1080}, 1.0f, 1},
      {{1080, 1080}, {1920, 1080}, 0.5f, 0.75f},
      {{2400, 1080}, {1920, 1080}, 0.5f, std::sqrt(1.25f)},
      {{0, 0}, {1920, 1080}, 0.5f, 1},  // a minimised window keeps a usable factor
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Canvas::ScaleFactorFor(c.screen, c.reference, c.match), c.factor, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

namespace {
// Shared by several tests. Bar has no pivot of its own in the text, and Spun has neither anchors
// nor pivot, so the expected numbers also depend on the defaults, which put them at the centre.
const char* kPanelScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
   "children": [
     {"id": "panel", "name": "Panel",
      "rectTransform": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -20],
                        "sizeDelta": [400, 200]},
      "components": [{"type": "Image"}],
      "children": [
        {"id": "bar", "name": "Bar",
         "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [-20, -20]},
         "components": [{"type": "Image"}]}]},
     {"id": "spun", "name": "Spun",
      "rectTransform": {"sizeDelta": [100, 50], "rotation": [0, 0, 90], "scale": [2, 2, 1]},
      "components": [{"type": "Image"}]}]}]})";
}

struct CanvasLayoutTest : UiFixture {};

// Follows one nested element from canvas units to pixels, then through a change of screen size and
// of the canvas settings. Both screen ratios are 0.5 at first, so the match value has no influence
// on the starting scale.
TEST_F(CanvasLayoutTest, NestedElementsLandInScreenPixelsAtHalfScale) {
  engine.input().SetScreenSize({960, 540});
  Load(kPanelScene);
  Frame();
  auto* panel = dynamic_cast<RectTransform*>(&Obj("Canvas/Panel")->transform());
  auto* bar = dynamic_cast<RectTransform*>(&Obj("Canvas/Panel/Bar")->transform());
  ASSERT_TRUE(panel && bar);
  EXPECT_NEAR(Get<Canvas>("Canvas")->scaleFactor(), 0.5f, 1e-5f);

  // Panel: top-right corner 20 units in from the canvas's (1920x1080 units = 960x540 px).
  ExpectRect(panel->canvasRect(), {1500, 860, 400, 200}, "panel in canvas units");
  // The panel's right and top edges are at 1920-20 = 1900 and 1080-20 = 1060 units. Taking off its
  // 400x200 size gives the corner (1500, 860), which the scale halves to (750, 430).
  ExpectRect(panel->screenRect(), {750, 430, 200, 100}, "panel in pixels");
  // Bar: the panel's lower half less 10 units all round.
  ExpectRect(bar->screenRect(), {755, 435, 190, 40}, "bar in pixels");
  // The element's own rectangle stays in unscaled units around its pivot: 400-20 = 380 wide and
  // 100-20 = 80 high, with half of each on either side.
  ExpectRect(bar->rect(), {-190, -40, 380, 80}, "bar's own rectangle");

  // The order of the corners is part of what is checked: bottom left, top left, top right, bottom
  // right.
  auto c = bar->GetWorldCorners();
  Vec2 want[4] = {{755, 435}, {755, 475}, {945, 475}, {945, 435}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c[i].x, want[i].x, 1e-3f) << "corner " << i;
    EXPECT_NEAR(c[i].y, want[i].y, 1e-3f) << "corner " << i;
  }
  // The layout also feeds the ordinary transform: the pivot's place in pixels.
  EXPECT_NEAR(panel->position().x, 950, 1e-3f);
  // The panel's pivot is its top-right corner, (1900, 1060) in units, so at half scale the
  // position is (950, 530) and not the panel's middle.
  EXPECT_NEAR(panel->position().y, 530, 1e-3f);

  // A new screen size moves everything at the next frame.
  engine.input().SetScreenSize({1920, 1080});
  // The rectangles are compared only after this frame has laid them out for the new size. At scale
  // 1 the pixel values equal the canvas units, twice the earlier ones.
  Frame();
  ExpectRect(bar->screenRect(), {1510, 870, 380, 80}, "bar after the resize");
  // The scale follows the canvas's own settings as soon as they change.
  auto* canvas = Get<Canvas>("Canvas");
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-5f);
  // From here on no frame is run, so each scale below has to be worked out from the current
  // settings when it is read. Here both ratios are 2.
  canvas->SetReferenceResolution({960, 540});
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-5f);
  // This reference makes the ratios differ, 1920/1920 = 1 for the width and 1080/540 = 2 for the
  // height, so the two ends of the match range give different answers.
  canvas->SetReferenceResolution({1920, 540});
  canvas->SetMatchWidthOrHeight(1);  // the height alone counts
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-5f);
  canvas->SetMatchWidthOrHeight(0);  // the width alone counts
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-5f);
}

// The centre at (960, 540) holds for a 1920x1080 screen at scale 1. Because the screen rectangle
// of a turned element is only the box around it, two points are tested as well.
TEST_F(CanvasLayoutTest, RotationAndScaleTurnAroundThePivot) {
  Load(kPanelScene);
  Frame();
  auto* spun = dynamic_cast<RectTransform*>(&Obj("Canvas/Spun")->transform());
  // 100x50 scaled by 2 and turned a quarter: 100 wide, 200 tall about the centre.
  ExpectRect(spun->screenRect(), {910, 440, 100, 200}, "turned element");
  // The turned element reaches 50 pixels sideways and 100 up and down from its centre. This point
  // is 80 above the centre and so inside; the next is 80 to the right, which only the unturned
  // 200x100 shape would cover.
  EXPECT_TRUE(spun->ContainsScreenPoint({960, 620}));
  EXPECT_FALSE(spun->ContainsScreenPoint({1040, 540})) << "inside the unturned rectangle only";
}

// Each text holds one mistake, so the expected fragment can only come from the check meant for it.
// The cases cover an unknown field, a list of the wrong length, numbers out of range, an unknown
// enum word and a value of the wrong type.
TEST_F(CanvasLayoutTest, BadInterfaceDataNamesFileAndProblem) {
  struct Case {
    const char* json;
    const char* fragment;
  } cases[] = {
      {R"({"objects": [{"name": "C", "rectTransform": {"position": [1, 2, 3]}}]})", "unknown field 'position'"},
      {R"({"objects": [{"name": "C", "rectTransform": {"pivot": [1]}}]})", "field 'pivot'"},
      {R"({"objects": [{"name": "C", "rectTransform": {},
          "components": [{"type": "Canvas", "matchWidthOrHeight": 2}]}]})",
       "matchWidthOrHeight must be from 0 to 1"},
      {R"({"objects": [{"name": "C", "rectTransform": {},
          "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillOrigin": 4}]}]})",
       "fillOrigin must be from 0 to 3"},
      {R"({"objects": [{"name": "C", "rectTransform": {},
          "components": [{"type": "Image", "fillMethod": "Round"}]}]})",
       "unknown value \"Round\""},
      {R"({"objects": [{"name": "C", "rectTransform": {}, "components": [{"type": "Text", "fontSize": 0}]}]})",
       "fontSize must be positive"},
      {R"({"objects": [{"name": "C", "rectTransform": {}, "components": [{"type": "Image", "sprite": 3}]}]})",
       "expected a sprite name"},
  };
  // The message must name the file as well as the problem, since the problem alone does not tell
  // which scene to open.
  for (const auto& c : cases) {
    std::string err = LoadError(c.json);
    EXPECT_NE(err.find("ui-fixture.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.fragment), std::string::npos) << "wanted '" << c.fragment << "' in: " << err;
  }
}

// A template's root may be placed by the instance that uses it. The files are real ones on disk,
// found through an extra asset root.
TEST_F(CanvasLayoutTest, TemplateInstancesPlaceTheirInterfaceRootByRectTransform) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  fs::path root = fs::temp_directory_path() / ("lo-ui-templates-" + std::to_string(getpid()));
  fs::create_directories(root / "templates");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Load reads it.
  std::ofstream(root / "templates" / "ui_badge.json") << R"({"objects": [{"name": "Badge",
    "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [50, 50]},
    "components": [{"type": "Image"}]}]})";
  // The asset roots are static and outlive this test. They are kept here and put back at the end,
  // or later tests would go on searching the temporary folder.
  auto oldRoots = Assets::Roots();
  Assets::AddRootFront(root.string());
  Load(R"({"objects": [{"name": "Canvas", "rectTransform": {}, "components": [{"type": "Canvas"}],
    "children": [{"template": "templates/ui_badge.json", "name": "Left"},
                 {"template": "templates/ui_badge.json", "name": "Moved",
                  "rectTransform": {"anchoredPosition": [100, 20], "sizeDelta": [80, 40]}}]}]})");
  Frame();
  ExpectRect(dynamic_cast<RectTransform*>(&Obj("Canvas/Left")->transform())->screenRect(), {0, 0, 50, 50},
             "as the template has it");
  // The instance gives only a position and a size. The anchors and the pivot still come from the
  // template, which is why (100, 20) is the lower-left corner and not an offset from the canvas's
  // centre.
  ExpectRect(dynamic_cast<RectTransform*>(&Obj("Canvas/Moved")->transform())->screenRect(), {100, 20, 80, 40},
             "the instance's own placement wins");
  // The template's root has a rectTransform, so an instance that gives a plain transform is
  // refused with an error instead of being ignored.
  std::string err =
      LoadError(R"({"objects": [{"template": "templates/ui_badge.json", "transform": {"position": [1, 2, 3]}}]})");
  EXPECT_NE(err.find("\"transform\" does not fit the template's root"), std::string::npos) << err;
  Assets::SetRoots(oldRoots);
  fs::remove_all(root);
}

// Elements keep which canvas and parent are theirs between frames; a move in
// the hierarchy or a group added above must still show at once.
TEST_F(CanvasLayoutTest, RectanglesAndControlsFollowHierarchyChangesAtOnce) {
  engine.input().SetScreenSize({960, 540});
  Load(kPanelScene);
  Frame();
  auto* bar = dynamic_cast<RectTransform*>(&Obj("Canvas/Panel/Bar")->transform());
  ASSERT_NE(bar, nullptr);
  ExpectRect(bar->screenRect(), {755, 435, 190, 40}, "bar in the panel");
  // With false the bar keeps its anchors and margins and applies them to the new parent: 1920-20
  // by 540-20 units, or 950x260 pixels. The next check runs without a frame, so a remembered
  // parent would show up as the old rectangle.
  bar->SetParent(&Obj("Canvas")->transform(), false);
  // The canvas's lower half less 10 units all round, at half scale.
  ExpectRect(bar->screenRect(), {5, 5, 950, 260}, "bar moved onto the canvas");

  auto* button = Obj("Canvas/Panel")->AddComponent<Button>();
  Frame();
  EXPECT_TRUE(button->IsInteractable());
  // The group sits two levels above the button and arrives after a frame in which the button was
  // already found free to use.
  auto* group = Obj("Canvas")->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  EXPECT_FALSE(button->IsInteractable()) << "a group added above locks the button";
  // The button is checked both before and after the next frame: the group must stop counting when
  // its removal is asked for, and its actual removal must change nothing.
  SceneObject::Destroy(group);
  EXPECT_TRUE(button->IsInteractable()) << "a group on its way out no longer counts";
  Frame();
  EXPECT_TRUE(button->IsInteractable());
}

// The layout passes over subtrees nothing touched; after frames in which
// nothing moved, each kind of change must still place the element anew.
TEST_F(CanvasLayoutTest, ChangesAfterQuietFramesAreLaidOutAtTheNextFrame) {
  engine.input().SetScreenSize({960, 540});
  // The change receives the fixture too, so that a case can run frames of its own in the middle of
  // its steps.
  struct Case {
    const char* what;
    std::function<void(CanvasLayoutTest&, RectTransform& panel, RectTransform& bar)> change;
    Vec2 barAt;  // the bar's pivot in pixels after the next frame
  };
  // All results are in pixels at half scale. Moving the parent by -100 units shifts the bar by 50,
  // from 850 to 800; widening it to 600 puts its left edge at 1300 units and the bar's middle at
  // 1600, again 800 pixels. The generic lambdas make t a dependent type, hence the template
  // keyword before Get.
  const Case cases[] = {
      {"nothing changes", [](auto&, auto&, auto&) {}, {850, 455}},
      {"the parent moves", [](auto&, auto& panel, auto&) { panel.SetAnchoredPosition({-120, -20}); }, {800, 455}},
      {"the parent gets wider to the left", [](auto&, auto& panel, auto&) { panel.SetSizeDelta({600, 200}); },
       {800, 455}},
      {"the element itself moves", [](auto&, auto&, auto& bar) { bar.SetAnchoredPosition({10, 20}); }, {855, 465}},
      {"a local position written directly is put back",
       [](auto&, auto&, auto& bar) { bar.SetLocalPosition({0, 0, 0}); }, {850, 455}},
      {"the parent moved while the element was hidden",
       [](auto& t, auto& panel, auto& bar) {
         // The parent moves while the bar is inactive, and two more frames pass before the bar
         // returns. By then the parent is quiet again, so the bar's return itself has to cause its
         // placement.
         bar.gameObject().SetActive(false);
         t.Frame();
         panel.SetAnchoredPosition({-120, -20});
         t.Frame();
         t.Frame();
         bar.gameObject().SetActive(true);
       },
       {800, 455}},
      {"the canvas scale changes",
       [](auto& t, auto&, auto&) { t.template Get<Canvas>("Canvas")->SetReferenceResolution({960, 540}); },
       {740, 370}},
  };
  // Each case starts from a freshly loaded scene, so no change carries over into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(kPanelScene);
    auto* panel = dynamic_cast<RectTransform*>(&Obj("Canvas/Panel")->transform());
    auto* bar = dynamic_cast<RectTransform*>(&Obj("Canvas/Panel/Bar")->transform());
    ASSERT_TRUE(panel && bar);
    // Several frames without a change bring the layout to the state in which it has nothing to do;
    // the check below makes sure the bar starts where the table assumes.
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_NEAR(bar->position().x, 850, 1e-3f);
    c.change(*this, *panel, *bar);
    Frame();
    EXPECT_NEAR(bar->position().x, c.barAt.x, 1e-3f);
    EXPECT_NEAR(bar->position().y, c.barAt.y, 1e-3f);
    // The old objects must be gone before the next round loads the same scene, or its paths could
    // find the previous canvas. The frame afterwards lets the removal take effect.
    for (SceneObject* r : scene->RootObjects()) SceneObject::Destroy(r);
    Frame();
  }
}

// The interface keeps its list of root canvases between frames: whatever
// activates, deactivates, enables, destroys, reorders or reparents a canvas
// must show in the next draw list.
#include <functional>
#include <string>

#include "UiFixture.h"
#include "engine/ui/Canvas.h"

using namespace uitest;

namespace {

// One coloured square per canvas: Yellow in C (sorted first, under a plain
// holder), Red in A with the nested canvas Green, Blue in B (A and B share a
// sorting order, so the file decides).
const char* kScene = R"({"objects": [
  {"name": "A", "rectTransform": {}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Red", "rectTransform": {"sizeDelta": [10, 10]}, "components": [{"type": "Image", "color": [1, 0, 0, 1]}]},
     {"name": "Nested", "rectTransform": {}, "components": [{"type": "Canvas", "sortingOrder": 5}],
      "children": [{"name": "Green", "rectTransform": {"sizeDelta": [10, 10]},
                    "components": [{"type": "Image", "color": [0, 1, 0, 1]}]}]}]},
  {"name": "B", "rectTransform": {}, "components": [{"type": "Canvas"}],
   "children": [{"name": "Blue", "rectTransform": {"sizeDelta": [10, 10]},
                 "components": [{"type": "Image", "color": [0, 0, 1, 1]}]}]},
  {"name": "Holder", "children": [
     {"name": "C", "rectTransform": {}, "components": [{"type": "Canvas", "sortingOrder": -1}],
      "children": [{"name": "Yellow", "rectTransform": {"sizeDelta": [10, 10]},
                    "components": [{"type": "Image", "color": [1, 1, 0, 1]}]}]}]}]})";

// Its order of -5 is below C's -1, so the white square has to come first although it is loaded
// last.
const char* kLateCanvas = R"({"objects": [
  {"name": "Late", "rectTransform": {}, "components": [{"type": "Canvas", "sortingOrder": -5}],
   "children": [{"name": "White", "rectTransform": {"sizeDelta": [10, 10]},
                 "components": [{"type": "Image", "color": [1, 1, 1, 1]}]}]}]})";

// Reduces a draw list to a short string such as YRGB, so that a wrong canvas order shows directly
// in the failure message.
struct CanvasListTest : UiFixture {
  // The squares in draw order, one letter each.
  std::string Drawn() {
    std::string order;
    // Colours are read per vertex and not per batch, because neighbouring squares with the same
    // texture can share one batch.
    for (const UiBatch& b : ui().BuildDrawList({1920, 1080}).batches)
      for (const UiVertex& v : b.vertices) {
        const Color c = v.color;
        // The order of these tests matters: white also passes the yellow and red tests, and yellow
        // the red one. What passes none of them counts as B.
        char letter = c.r > 0.5f && c.g > 0.5f && c.b > 0.5f ? 'W'
                      : c.r > 0.5f && c.g > 0.5f             ? 'Y'
                      : c.r > 0.5f                           ? 'R'
                      : c.g > 0.5f                           ? 'G'
                                                             : 'B';
        // The vertices of one square collapse into one letter. Two neighbouring squares of one
        // colour would collapse too, so the scene gives each square its own.
        if (order.empty() || order.back() != letter) order += letter;
      }
    return order;
  }
};

TEST_F(CanvasListTest, DrawOrderFollowsEveryChangeToTheCanvases) {
  Load(kScene);
  Frame();
  // C has order -1 and comes first; A and B tie at 0 and keep file order. Green's canvas has order
  // 5 but is nested, so it draws with A, before Blue.
  ASSERT_EQ(Drawn(), "YRGB");
  struct Step {
    const char* what;
    // The fixture is passed in as an argument, so the lambdas capture nothing and the table can be
    // built before any step runs.
    std::function<void(CanvasListTest&)> change;
    const char* drawn;
  };
  // The steps build on each other and can't be reordered: the path End/A, for instance, exists
  // only once A has been moved under End.
  const Step steps[] = {
      {"A deactivated", [](auto& t) { t.Obj("A")->SetActive(false); }, "YB"},
      {"A active again", [](auto& t) { t.Obj("A")->SetActive(true); }, "YRGB"},
      {"B's canvas disabled", [](auto& t) { t.template Get<Canvas>("B")->SetEnabled(false); }, "YRG"},
      {"B's canvas enabled", [](auto& t) { t.template Get<Canvas>("B")->SetEnabled(true); }, "YRGB"},
      {"A moved under a root made after B",
       [](auto& t) { t.Obj("A")->transform().SetParent(&t.scene->CreateObject("End")->transform()); }, "YBRG"},
      {"B sorted above A", [](auto& t) { t.template Get<Canvas>("B")->SetSortingOrder(1); }, "YRGB"},
      {"the holder of C deactivated", [](auto& t) { t.Obj("Holder")->SetActive(false); }, "RGB"},
      {"the holder back and B destroyed",
       [](auto& t) {
         t.Obj("Holder")->SetActive(true);
         // B is gone from the expected string at once, before the frame that follows has run.
         SceneObject::Destroy(t.Obj("B"));
       },
       "YRG"},
      {"A's canvas destroyed: the nested one is a root now",
       [](auto& t) { SceneObject::Destroy(t.template Get<Canvas>("End/A")); }, "YG"},
      {"a canvas loaded later, sorted first", [](auto& t) { t.Load(kLateCanvas); }, "WYG"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(*this);
    // Checked before any frame runs, so a list kept from the last build fails here. The second
    // check catches changes that the frame itself brings, such as the removal of destroyed
    // objects.
    EXPECT_EQ(Drawn(), s.drawn) << "in the same frame";
    Frame();
    EXPECT_EQ(Drawn(), s.drawn) << "after the frame";
  }
}

}  // namespace

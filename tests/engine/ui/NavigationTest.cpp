// Working the interface with a game controller: which button the d-pad goes
// to, and a window's buttons pressed with A and closed with B; the touch
// controls that step aside for the pad.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNavigation.h"

using namespace uitest;

// Tests the choice by points alone, without a scene or a pad. Points are button centres with y
// upwards, and -1 means that no button lies that way.
TEST(UiNavigationPick, TheNextButtonLiesInThePressedDirection) {
  // A settings-like window: two columns of three rows, a wide button under
  // them, and one off to the right between the rows.
  const std::vector<Vec2> c = {
      {400, 700}, {800, 700},  // 0 1
      {400, 550}, {800, 550},  // 2 3
      {400, 400}, {800, 400},  // 4 5
      {580, 250},              // 6: wide, below, nearer the left column
      {1200, 620},             // 7
  };
  // from is an index into the points, and so is expected.
  struct Case {
    const char* what;
    int from;
    Vec2 dir;
    int expected;
  };
  const Vec2 up{0, 1}, down{0, -1}, left{-1, 0}, right{1, 0};
  // Both distance and sideways offset matter. Going up from 6 at (580, 250), points 4 and 5 are
  // equally high, but 4 is 180 to the side and 5 is 220, so 4 wins. Buttons straight below 0 do
  // not count as being to its left.
  const std::vector<Case> cases = {
      {"down the column", 0, down, 2},
      {"up the column", 4, up, 2},
      {"right along the row", 2, right, 3},
      {"left along the row", 3, left, 2},
      {"past the last row to the wide button", 4, down, 6},
      {"up from the wide button to the nearer column", 6, up, 4},
      {"along the row, not down to the next one", 0, right, 1},
      {"right of the columns, the lone button", 1, right, 7},
      {"nothing further left", 0, left, -1},
      {"nothing below the bottom", 6, down, -1},
      {"right from the lone button: nothing", 7, right, -1},
  };
  // The starting point is passed with its index, so that the search can tell the button it starts
  // from among the candidates.
  for (auto& k : cases) EXPECT_EQ(UiNavigation::PickNext(c, c[k.from], k.dir, k.from), k.expected) << k.what;
  EXPECT_EQ(UiNavigation::PickFirst(c), 0) << "the focus starts top left";
  EXPECT_EQ(UiNavigation::PickFirst({}), -1);
}

namespace {

// A window with three buttons in a column and a close button; a second
// canvas above covers the lowest button; the touch controls' group beside.
const char* kWindow = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
   "children": [
     {"id": "window", "name": "Window", "rectTransform": {"sizeDelta": [800, 800]},
      "components": [{"type": "Image", "raycastTarget": false}],
      "children": [
        {"name": "Music", "rectTransform": {"anchoredPosition": [0, 200], "sizeDelta": [300, 80]},
         "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Sound", "rectTransform": {"anchoredPosition": [0, 50], "sizeDelta": [300, 80]},
         "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Hidden", "rectTransform": {"anchoredPosition": [0, -100], "sizeDelta": [300, 80]},
         "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "CloseButton", "rectTransform": {"anchoredPosition": [350, 350], "sizeDelta": [60, 60]},
         "components": [{"type": "Image"}, {"type": "Button"}]}
      ]},
     {"name": "Touch", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150], "sizeDelta": [200, 200]},
      "components": [{"type": "CanvasGroup", "hideWhileGamepadInUse": true}],
      "children": [{"name": "Jump", "rectTransform": {"sizeDelta": [200, 200]},
                    "components": [{"type": "Image"}, {"type": "Button"}]}]}
   ]},
  {"name": "Top", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "sortingOrder": 5}],
   "children": [{"name": "Cover", "rectTransform": {"anchoredPosition": [0, -100], "sizeDelta": [400, 120]},
                 "components": [{"type": "Image"}]}]}
]})";

// Loads the window and records each click by button name, so a test can check which buttons were
// pressed and in what order.
struct NavigationTest : UiFixture {
  void SetUp() override {
    Load(kWindow);
    // The name is captured by value because the loop variable is gone when a click arrives; the
    // string literals it points to last for the whole program.
    for (const char* b : {"Music", "Sound", "Hidden", "CloseButton"})
      Get<Button>(std::string("Canvas/Window/") + b)->onClick.Subscribe([this, b] { clicks.push_back(b); });
    Get<Button>("Canvas/Touch/Jump")->onClick.Subscribe([this] { clicks.push_back("Jump"); });
    // The window is registered before the pad is connected. The setup ends with a pad that is
    // plugged in but has not been used, which is the state the first check relies on.
    ui().navigation().PushWindow(*Obj("Canvas/Window"));
    Frame([](Input& in) { in.SetGamepadConnected(true); });
  }
  // Holds the button for one frame and releases it in the next, because the interface reacts to
  // both: the focus moves on the push and a click comes on the release.
  void Press(GamepadButton b) {
    Frame([b](Input& in) { in.SetGamepadButton(b, true); });
    Frame([b](Input& in) { in.SetGamepadButton(b, false); });
  }
  // Gives an empty string when nothing has the focus, so that comparing names needs no null check.
  std::string Focus() {
    SceneObject* f = ui().navigation().focus();
    return f ? f->name : "";
  }
  std::vector<std::string> clicks;
};

}  // namespace

// One continuous session: each step starts from the focus and the clicks the previous one left
// behind, so the order of the steps matters.
TEST_F(NavigationTest, TheDPadMovesTheFocusAPressesAndBCloses) {
  EXPECT_FALSE(ui().navigation().active()) << "a pad plugged in but not used leaves the interface alone";
  // The first push only wakes the navigation and shows the focus. It does not also move it, or
  // Sound would be focused here.
  Press(GamepadButton::DPadDown);
  ASSERT_TRUE(ui().navigation().active());
  EXPECT_EQ(Focus(), "Music") << "the first push shows the focus on the top button (not on the close button)";
  Press(GamepadButton::DPadDown);
  EXPECT_EQ(Focus(), "Sound");
  // Hidden is the next button down, but Cover has the same centre, is larger (400x120 over 300x80)
  // and lies on a canvas with a higher sorting order. The focus therefore stays where it was.
  Press(GamepadButton::DPadDown);
  EXPECT_EQ(Focus(), "Sound") << "the covered button cannot be reached";
  EXPECT_FALSE(ui().navigation().Consumed(GamepadButton::DPadDown)) << "released, the game may see it again";

  // The highlight frames the focused button, over everything.
  UiDrawList list = ui().BuildDrawList({1920, 1080});
  ASSERT_FALSE(list.batches.empty());
  const UiRect sound = Get<RectTransform>("Canvas/Window/Sound")->screenRect();
  // Both limits start far outside the screen, so the first vertex replaces them. The highlight is
  // looked for in the last 24 vertices of the last batch, as what is drawn last lies on top. It
  // must reach past both sides of the button.
  float minX = 1e9f, maxX = -1e9f;
  const auto& last = list.batches.back().vertices;
  for (size_t i = last.size() - 24; i < last.size(); ++i) {
    minX = std::min(minX, last[i].position.x);
    maxX = std::max(maxX, last[i].position.x);
  }
  EXPECT_LT(minX, sound.x);
  EXPECT_GT(maxX, sound.x + sound.width);

  // Push and release are separate frames here, instead of one Press, so that the state in between
  // can be checked.
  Frame([](Input& in) { in.SetGamepadButton(GamepadButton::A, true); });
  EXPECT_TRUE(clicks.empty()) << "a button clicks on release, as under a finger";
  EXPECT_TRUE(ui().navigation().Consumed(GamepadButton::A)) << "the game does not also jump";
  Frame([](Input& in) { in.SetGamepadButton(GamepadButton::A, false); });
  EXPECT_EQ(clicks, (std::vector<std::string>{"Sound"}));

  // B clicks the window's close button although the focus is still on Sound.
  Press(GamepadButton::B);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Sound", "CloseButton"}));

  // The window gone, the pad is the game's again.
  Obj("Canvas/Window")->SetActive(false);
  // Nothing takes the window off the navigation by hand; hiding it is enough once a frame has run.
  Frame();
  EXPECT_FALSE(ui().navigation().active());
}

// Covers the way from touch to pad and back. The button's centre is taken first, while the
// controls are still shown.
TEST_F(NavigationTest, TouchControlsStepAsideForThePadAndTheFirstTouchPressesThem) {
  const Vec2 jump = Get<RectTransform>("Canvas/Touch/Jump")->screenRect().center();
  // Moving a stick counts as using the pad, unlike merely connecting it during the setup.
  Frame([](Input& in) { in.SetGamepadAxis(GamepadAxis::LeftX, 1); });
  ASSERT_TRUE(engine.input().gamepadInUse());
  // Jump has no group of its own. The alpha comes from the group on its parent Touch, so this also
  // checks that the setting reaches the children.
  EXPECT_EQ(CanvasGroup::For(*Obj("Canvas/Touch/Jump")).alpha, 0) << "hidden while the pad is used";
  EXPECT_EQ(ui().Raycast(jump), nullptr) << "and touches pass through where it was";
  // The stick returns to rest first, so that the tap is the only input that can decide which
  // device is in use.
  Frame([](Input& in) { in.SetGamepadAxis(GamepadAxis::LeftX, 0); });
  Tap(3, jump);
  EXPECT_FALSE(engine.input().gamepadInUse());
  EXPECT_EQ(CanvasGroup::For(*Obj("Canvas/Touch/Jump")).alpha, 1) << "back at the first touch";
  EXPECT_EQ(clicks, (std::vector<std::string>{"Jump"})) << "which already presses what it lands on";
}

using AnswerWindows = UiFixture;

// Each answer is pushed as a separate window, so the d-pad has to cross from one window to the
// other. If only the window pushed last were searched, Agree could not be reached.
TEST_F(AnswerWindows, TwoAnswersShownAsWindowsOfTheirOwnAreBothReachable) {
  // A question's answers, each a window of its own (as the dialog shows them).
  Load(R"({"objects": [
    {"name": "Canvas", "rectTransform": {}, "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
     "children": [
       {"name": "Agree", "rectTransform": {"anchoredPosition": [-200, -300], "sizeDelta": [300, 90]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "Refuse", "rectTransform": {"anchoredPosition": [200, -300], "sizeDelta": [300, 90]},
        "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
  ui().navigation().PushWindow(*Obj("Canvas/Agree"));
  ui().navigation().PushWindow(*Obj("Canvas/Refuse"));
  int refused = 0;
  Get<Button>("Canvas/Refuse")->onClick.Subscribe([&] { ++refused; });
  // The same push and release over two frames as in the window tests, repeated here because this
  // fixture has no such helper.
  auto press = [&](GamepadButton b) {
    Frame([b](Input& in) { in.SetGamepadButton(b, true); });
    Frame([b](Input& in) { in.SetGamepadButton(b, false); });
  };
  Frame([](Input& in) { in.SetGamepadConnected(true); });
  press(GamepadButton::DPadRight);
  // Stops the test if nothing has the focus, as the next line reads through the pointer.
  ASSERT_TRUE(ui().navigation().focus());
  EXPECT_EQ(ui().navigation().focus()->name, "Agree");
  // Refuse is at the same height, 400 units to the right of Agree, so one push is enough.
  press(GamepadButton::DPadRight);
  EXPECT_EQ(ui().navigation().focus()->name, "Refuse");
  press(GamepadButton::A);
  EXPECT_EQ(refused, 1);
  press(GamepadButton::B);
  EXPECT_EQ(refused, 1) << "no close button: B does nothing";
}

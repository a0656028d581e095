/*
 * Plays finger and mouse input over one JSON scene and compares the ordered list of strings left
 * by the handlers with the expected one. Button callbacks, ProbeButton overrides and Watcher all
 * append to the same g_log, so a single list shows the order of events across objects and
 * components. SetUp empties that log, loads the scene and subscribes to its plain buttons before a
 * test sends input. A test that checks several sequences empties the log between them, since
 * entries only ever pile up.
 */
#include <stdexcept>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace uitest;

namespace {

// Lives at file scope because the scene creates ProbeButton and Watcher from their type names, so
// a test has no chance to hand them a log of its own. It outlasts each test, hence the clear in
// SetUp.
std::vector<std::string> g_log;

// A game-style button: extends the standard handling the way a game's own
// press-and-release button does, and records what reached it.
class ProbeButton : public Button {
  LO_COMPONENT(ProbeButton)
 public:
  // The base handler runs first in each of these overrides, so the probe entry is written only
  // once the standard handling has returned.
  void OnPointerDown(const PointerEventData& e) override {
    Button::OnPointerDown(e);
    g_log.push_back(name() + ".probe-down");
  }
  void OnPointerUp(const PointerEventData& e) override {
    Button::OnPointerUp(e);
    g_log.push_back(name() + ".probe-up");
  }
  void OnPointerExit(const PointerEventData& e) override {
    Button::OnPointerExit(e);
    g_log.push_back(name() + ".probe-exit");
  }
  void OnDisable() override {
    Button::OnDisable();
    g_log.push_back(name() + ".probe-disable");
  }
};
// The scene below names this class as a component "type", so it has to be registered before SetUp
// loads that scene.
LO_REGISTER_COMPONENT(ProbeButton);

// A plain component beside a button hears the same pointer.
class Watcher : public Component, public IPointerDownHandler, public IPointerExitHandler {
  LO_COMPONENT(Watcher)
 public:
  // The finger number goes into the entry so that a test can tell the event data arrived intact:
  // finger 4 on Hold gives "Hold.watch-down@4".
  void OnPointerDown(const PointerEventData& e) override {
    g_log.push_back(name() + ".watch-down@" + std::to_string(e.pointerId));
  }
  void OnPointerExit(const PointerEventData&) override { g_log.push_back(name() + ".watch-exit"); }
};
LO_REGISTER_COMPONENT(Watcher);

// Screen 1920x1080 at canvas scale 1: the canvas centre is (960, 540).
const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
   "children": [
     {"id": "play", "name": "Play", "rectTransform": {"sizeDelta": [200, 100]},
      "components": [{"type": "Image"}, {"type": "Button"}],
      "children": [{"id": "icon", "name": "Icon", "rectTransform": {"anchoredPosition": [50, 0], "sizeDelta": [50, 50]},
                    "components": [{"type": "Image"}]}]},
     {"id": "right", "name": "Right", "rectTransform": {"anchoredPosition": [400, 0], "sizeDelta": [200, 100]},
      "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "under", "name": "Under", "rectTransform": {"anchoredPosition": [-400, 0], "sizeDelta": [200, 100]},
      "components": [{"type": "Image"}, {"type": "Button"}]},
     {"id": "locked", "name": "Locked", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "CanvasGroup", "interactable": false}],
      "children": [{"id": "frozen", "name": "Frozen", "rectTransform": {"anchoredPosition": [200, 300], "sizeDelta": [200, 100]},
                    "components": [{"type": "Image"}, {"type": "Button"}]}]},
     {"id": "hold", "name": "Hold", "rectTransform": {"anchoredPosition": [0, -300], "sizeDelta": [200, 100]},
      "components": [{"type": "Image"}, {"type": "ProbeButton"}, {"type": "Watcher"}]},
     {"id": "label", "name": "Label", "rectTransform": {"anchoredPosition": [0, -420], "sizeDelta": [600, 100]},
      "components": [{"type": "Text", "text": "labels let the pointer through"}]},
     {"id": "overlay", "name": "Overlay",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "CanvasGroup", "blocksRaycasts": false}, {"type": "Image", "color": [0, 0, 0, 0.5]}]}
   ]}]})";

// Each control's point is the canvas centre plus its anchoredPosition, with y growing upwards:
// Frozen at [200, 300] gives (1160, 840), Hold at [0, -300] gives (960, 240). kIcon lies on both
// Icon and its parent Play. kUnder has x = 560, inside the left half that Overlay covers. kEmpty
// is outside every Image; move a control and these must move with it.
constexpr Vec2 kPlay{960, 540}, kIcon{1010, 540}, kRight{1360, 540}, kUnder{560, 540}, kFrozen{1160, 840},
    kHold{960, 240}, kLabel{960, 120}, kEmpty{1700, 100};

struct PointerTest : UiFixture {
  void SetUp() override {
    g_log.clear();
    Load(kScene);
    // Hold is left out on purpose: its entries come from ProbeButton and Watcher alone, so the
    // lists expected for it hold no ".enter" or ".click".
    for (const char* n : {"Play", "Right", "Under", "Frozen"}) Watch(n);
    Frame();
  }
  // Looks for the button directly under Canvas and falls back to the Locked group, which is how
  // "Frozen" is found. The lambdas copy n because they run long after the temporary string made in
  // SetUp's loop is gone.
  void Watch(const std::string& n) {
    Button* b = Get<Button>(scene->Find("Canvas/" + n) ? "Canvas/" + n : "Canvas/Locked/" + n);
    b->onPointerEnter.Subscribe([n] { g_log.push_back(n + ".enter"); });
    b->onPointerExit.Subscribe([n] { g_log.push_back(n + ".exit"); });
    b->onPointerDown.Subscribe([n] { g_log.push_back(n + ".down"); });
    b->onPointerUp.Subscribe([n] { g_log.push_back(n + ".up"); });
    b->onClick.Subscribe([n] { g_log.push_back(n + ".click"); });
  }
};

using Log_ = std::vector<std::string>;

}  // namespace

// The release goes to the button that was pressed, wherever the finger is by then, and a click
// needs the finger to be over that same button again. So a drag from Play to Right ends with
// "Play.up" and no click, and Right sees only enter and exit. A lift also ends the hover, which is
// why a tap closes with "Play.exit".
TEST_F(PointerTest, TouchSequencesGiveDownUpClickEnterExit) {
  enum Kind { Press, Slide, Lift, Cancel, TapInOneFrame };
  struct Step {
    Kind kind;
    int finger;
    Vec2 at;
  };
  // All scenarios share one loaded scene, so each must lift or cancel every finger it puts down,
  // or the next one starts with a touch still held.
  struct Scenario {
    const char* name;
    std::vector<Step> steps;
    Log_ log;
  } scenarios[] = {
      {"tap", {{Press, 1, kPlay}, {Lift, 1, kPlay}}, {"Play.enter", "Play.down", "Play.up", "Play.click", "Play.exit"}},
      {"tap on a child image works the parent button",
       {{Press, 1, kIcon}, {Slide, 1, kPlay}, {Lift, 1, kPlay}},
       {"Play.enter", "Play.down", "Play.up", "Play.click", "Play.exit"}},
      {"drag off the button releases it without a click",
       {{Press, 1, kPlay}, {Slide, 1, kEmpty}, {Lift, 1, kEmpty}},
       {"Play.enter", "Play.down", "Play.exit", "Play.up"}},
      {"drag off and back, then release on it",
       {{Press, 1, kPlay}, {Slide, 1, kEmpty}, {Slide, 1, kPlay}, {Lift, 1, kPlay}},
       {"Play.enter", "Play.down", "Play.exit", "Play.enter", "Play.up", "Play.click", "Play.exit"}},
      {"press one button, release on another: no click",
       {{Press, 1, kPlay}, {Slide, 1, kRight}, {Lift, 1, kRight}},
       {"Play.enter", "Play.down", "Play.exit", "Right.enter", "Play.up", "Right.exit"}},
      {"a finger that went down elsewhere only passes over",
       {{Press, 1, kEmpty}, {Slide, 1, kPlay}, {Lift, 1, kPlay}},
       {"Play.enter", "Play.exit"}},
      {"pressed and lifted within one frame",
       {{TapInOneFrame, 1, kPlay}},
       {"Play.enter", "Play.down", "Play.up", "Play.click", "Play.exit"}},
      {"two fingers on two buttons",
       {{Press, 1, kPlay}, {Press, 2, kRight}, {Lift, 2, kRight}, {Lift, 1, kPlay}},
       {"Play.enter", "Play.down", "Right.enter", "Right.down", "Right.up", "Right.click", "Right.exit", "Play.up",
        "Play.click", "Play.exit"}},
      {"a canceled touch releases without a click",
       {{Press, 3, kPlay}, {Cancel, 3, kPlay}},
       {"Play.enter", "Play.down", "Play.up", "Play.exit"}},
      {"a text label does not catch the pointer", {{Press, 1, kLabel}, {Lift, 1, kLabel}}, {}},
  };
  for (const auto& s : scenarios) {
    g_log.clear();
    for (const Step& st : s.steps) {
      switch (st.kind) {
        case Press:
          Down(st.finger, st.at);
          break;
        case Slide:
          MoveTo(st.finger, st.at);
          break;
        case Lift:
          Up(st.finger, st.at);
          break;
        case Cancel:
          // The last argument marks the touch as canceled, which the expected log tells apart from
          // a lift by the absence of "Play.click".
          Frame([&](Input& in) { in.TouchUp(st.finger, st.at, true); });
          break;
        case TapInOneFrame:
          // Both calls go into the same frame's input, so the press and release must be handled in
          // order within one update instead of cancelling out.
          Frame([&](Input& in) {
            in.TouchDown(st.finger, st.at);
            in.TouchUp(st.finger, st.at);
          });
          break;
      }
    }
    // One more frame runs before the comparison, so an event raised a frame after the last step is
    // still counted.
    Frame();
    EXPECT_EQ(g_log, s.log) << s.name;
  }
}

// The two group flags differ in who gets the pointer: without blocksRaycasts it passes on to what
// lies beneath, while without interactable the control still catches it but does not react.
TEST_F(PointerTest, CanvasGroupsLetThePointerThroughOrLockControls) {
  // The half-screen overlay is drawn over Under but does not block the pointer.
  Tap(1, kUnder);
  EXPECT_EQ(g_log, (Log_{"Under.enter", "Under.down", "Under.up", "Under.click", "Under.exit"}));

  g_log.clear();
  Get<CanvasGroup>("Canvas/Overlay")->SetBlocksRaycasts(true);
  Down(1, kUnder);
  EXPECT_TRUE(ui().IsPointerOverUi(kUnder)) << "the overlay catches the pointer now";
  EXPECT_TRUE(ui().IsFingerOverUi(1));
  Up(1, kUnder);
  EXPECT_TRUE(g_log.empty()) << "the button under a blocking overlay hears nothing";

  // A locked group's button catches the pointer but does nothing, and looks disabled.
  g_log.clear();
  // Frozen lies outside the overlay's half of the screen, so only the Locked group's flag affects
  // this touch.
  Down(2, kFrozen);
  EXPECT_TRUE(ui().IsFingerOverUi(2));
  Up(2, kFrozen);
  EXPECT_TRUE(g_log.empty());
  auto* frozenImage = Get<Image>("Canvas/Locked/Frozen");
  EXPECT_LT(frozenImage->tint().a, 1) << "disabled look";
  // The same button is unlocked in place, so both its events and its tint must follow the parent
  // group's flag as it changes.
  Get<CanvasGroup>("Canvas/Locked")->SetInteractable(true);
  Tap(2, kFrozen);
  EXPECT_EQ(g_log, (Log_{"Frozen.enter", "Frozen.down", "Frozen.up", "Frozen.click", "Frozen.exit"}));
  EXPECT_EQ(frozenImage->tint(), (Color{1, 1, 1, 1}));
}

// Takes Play away in three ways: an inactive object neither covers the spot nor hears anything, a
// disabled Button leaves its Image covering the spot, and an Image that is no raycast target
// uncovers it.
TEST_F(PointerTest, InactiveOrDisabledElementsDoNotCatchThePointer) {
  Obj("Canvas/Play")->SetActive(false);
  EXPECT_FALSE(ui().IsPointerOverUi(kPlay));
  Tap(1, kPlay);
  EXPECT_TRUE(g_log.empty());

  Obj("Canvas/Play")->SetActive(true);
  Get<Button>("Canvas/Play")->SetEnabled(false);
  EXPECT_TRUE(ui().IsPointerOverUi(kPlay)) << "its image still covers the spot";
  Tap(1, kPlay);
  EXPECT_TRUE(g_log.empty()) << "a disabled button gets no events";

  Get<Image>("Canvas/Play")->SetRaycastTarget(false);
  Get<Image>("Canvas/Play/Icon")->SetRaycastTarget(false);
  EXPECT_FALSE(ui().IsPointerOverUi(kPlay));
}

// Entries for one event follow the order of components in the scene, ProbeButton before Watcher.
// Watcher handles only down and exit, so the final lift at kEmpty adds just "Hold.probe-up", sent
// to the pressed button although the finger has left it.
TEST_F(PointerTest, SubclassAndSiblingHandlersHearTheSamePointer) {
  Down(4, kHold);
  MoveTo(4, kEmpty);
  Up(4, kEmpty);
  EXPECT_EQ(g_log,
            (Log_{"Hold.probe-down", "Hold.watch-down@4", "Hold.probe-exit", "Hold.watch-exit", "Hold.probe-up"}));
  // Switching a held button off is the component's own OnDisable.
  g_log.clear();
  Down(4, kHold);
  // The finger is still down here. Disabling logs neither a probe-exit nor a probe-up, only the
  // OnDisable entry.
  Get<ProbeButton>("Canvas/Hold")->SetEnabled(false);
  EXPECT_EQ(g_log, (Log_{"Hold.probe-down", "Hold.watch-down@4", "Hold.probe-disable"}));
  g_log.clear();
  Up(4, kHold);
  EXPECT_EQ(g_log, (Log_{"Hold.watch-exit"}))
      << "the disabled button gets no release; its enabled sibling sees the finger go";
}

// A finger that starts on a control counts as over the interface until it lifts; one that starts
// elsewhere counts only while it is over a control.
TEST_F(PointerTest, FingersBelongToTheInterfaceForTheWholeTouchThatStartsOnIt) {
  Down(1, kPlay);
  Down(2, kEmpty);
  EXPECT_TRUE(ui().IsFingerOverUi(1));
  EXPECT_FALSE(ui().IsFingerOverUi(2));
  MoveTo(1, kEmpty);
  EXPECT_TRUE(ui().IsFingerOverUi(1)) << "a drag off a control still belongs to it";
  MoveTo(2, kRight);
  EXPECT_TRUE(ui().IsFingerOverUi(2)) << "while over a control";
  // Finger 1 is listed although it now rests on kEmpty, because its touch began on Play.
  EXPECT_EQ(ui().FingersOverUi(), (std::vector<int>{1, 2}));
  MoveTo(2, kEmpty);
  EXPECT_FALSE(ui().IsFingerOverUi(2));
  Up(1, kEmpty);
  EXPECT_FALSE(ui().IsFingerOverUi(1)) << "gone with its touch";
}

TEST_F(PointerTest, TheTopCanvasCatchesThePointer) {
  // This load adds to the scene from SetUp rather than replacing it: Play is found again further
  // down. Curtain stretches over its whole canvas, so it covers kPlay.
  Load(R"({"objects": [{"name": "Popup", "rectTransform": {},
    "components": [{"type": "Canvas", "sortingOrder": 5}],
    "children": [{"name": "Curtain", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                  "components": [{"type": "Image"}]}]}]})");
  Frame();
  Graphic* top = ui().Raycast(kPlay);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->gameObject().name, "Curtain");
  // No frame runs between this call and the next raycast, so the new order has to count at once.
  Get<Canvas>("Popup")->SetSortingOrder(-1);
  top = ui().Raycast(kPlay);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->gameObject().name, "Play") << "a lower canvas is drawn, and caught, first";
}

TEST_F(PointerTest, MouseClicksOnDesktopButNotWhileAFingerTouches) {
  // Runs one frame with the mouse at p. A button of 1 presses, 0 releases and -1 leaves the button
  // alone. The delta is worked out before MouseMove is called, so it is measured from the previous
  // position.
  auto mouse = [&](Vec2 p, int button) {
    Frame([&](Input& in) {
      in.MouseMove(p, p - in.mousePosition());
      if (button >= 0) in.MouseButton(0, button == 1);
    });
  };
  mouse(kPlay, -1);  // hover
  mouse(kPlay, 1);
  mouse(kPlay, 0);
  mouse(kEmpty, -1);
  EXPECT_EQ(g_log, (Log_{"Play.enter", "Play.down", "Play.up", "Play.click", "Play.exit"}));

  g_log.clear();
  // The finger rests on an empty spot, so any entry in the log could only come from the mouse
  // pressing Right.
  Down(1, kEmpty);
  mouse(kRight, 1);
  mouse(kRight, 0);
  Up(1, kEmpty);
  EXPECT_TRUE(g_log.empty()) << "a backend may report one press both ways: only the touch counts";

  g_log.clear();
  ui().SetMouseAsPointer(false);
  mouse(kPlay, 1);
  mouse(kPlay, 0);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(PointerTest, AThrowingHandlerIsLoggedAndTheInterfaceGoesOn) {
  LogCapture logs;
  Log::SetQuiet(true);
  // Added after the handler from Watch, so Play's click has both a logging and a throwing
  // subscriber.
  Get<Button>("Canvas/Play")->onClick.Subscribe([] { throw std::runtime_error("kaboom"); });
  Tap(1, kPlay);
  Tap(1, kRight);
  Log::SetQuiet(false);
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "kaboom"));
  // Ending on "Right.exit" shows that the second tap, on another button, ran to its end after the
  // exception. Play's own entries are left unchecked.
  EXPECT_EQ(g_log.back(), "Right.exit");
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "Right.click"), g_log.end());
}

// The cursor toggle that belongs to the platform controls (MouseDisableButton).
#include <gtest/gtest.h>

#include "game/shell/FreeCursorWhileShown.h"
#include "game/shell/MouseDisableButton.h"
#include "tests/game/player/ControlsFixture.h"

using namespace controls_test;

namespace {
// Where the click lands. It has to agree with anchoredPosition in the JSON below, which places the
// toggle 100 by 1000 from the corner it is anchored to.
constexpr Vec2 TOGGLE{100, 1000};

struct PlatformControllCursorTest : ControlsFixture {
  MouseDisableButton* toggle = nullptr;
  Image* image = nullptr;

  // Builds the shared controls first, then adds a second canvas with the toggle to the same scene,
  // since the toggle works with those controls. The final frame lets it start, so tests begin with
  // its starting state in place.
  void Make(Platform platform) {
    Build(platform);
    SceneLoader::LoadJsonInto(*scene, Json::parse(R"({"objects": [
      {"id": "canvas2", "name": "Screen", "rectTransform": {},
       "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
       "children": [{"id": "toggle", "name": "MouseToggle",
         "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 1000], "sizeDelta": [80, 80]},
         "components": [{"type": "Image"}, {"type": "Button"}, {"type": "MouseDisableButton"}]}]}]})"),
                              "toggle-fixture.json");
    toggle = scene->Find("Screen/MouseToggle")->GetComponent<MouseDisableButton>();
    image = scene->Find("Screen/MouseToggle")->GetComponent<Image>();
    Frame();  // Start
  }
  struct Cursor {
    CursorLockMode lock;
    bool visible;
  };
  Cursor cursor() { return {engine.input().cursorLockState, engine.input().cursorVisible}; }
  // Presses Tab and then releases it in a frame of its own, so that the next call counts as a new
  // press and not as a held key.
  void Tab() {
    Keys({Key::Tab}, {}), Frame([](Input& in) { in.KeyUp(Key::Tab); });
  }
};

// The toggle's flag, its colour and both cursor settings must agree. Free means confined to the
// window and visible; captured means locked and hidden.
void ExpectState(PlatformControllCursorTest& t, bool free, const char* what) {
  EXPECT_EQ(t.toggle->mouseEnabled(), free) << what;
  EXPECT_EQ(t.image->color(), free ? MouseDisableButton::FREE_COLOR : MouseDisableButton::CAPTURED_COLOR) << what;
  EXPECT_EQ(t.cursor().lock, free ? CursorLockMode::Confined : CursorLockMode::Locked) << what;
  EXPECT_EQ(t.cursor().visible, free) << what;
}
}  // namespace

TEST_F(PlatformControllCursorTest, TabAndTheButtonFlipBetweenFreeAndCaptured) {
  Make(Platform::Desktop);
  ExpectState(*this, true, "starts free");
  Tab();
  ExpectState(*this, false, "one Tab captures");
  Tab();
  ExpectState(*this, true, "a second Tab frees it again, white");
  // Press and release go in separate frames, so the button sees a whole click.
  Frame([](Input& in) { in.MouseMove(TOGGLE, {}), in.MouseButton(0, true); });
  Frame([](Input& in) { in.MouseButton(0, false); });
  ExpectState(*this, false, "a click on the toggle captures");
}

TEST_F(PlatformControllCursorTest, TabDoesNothingWhileTheSourcesButtonsAreDisabled) {
  Make(Platform::Desktop);
  // Blocks buttons at the input source, so this shows that the toggle's Tab goes by that setting
  // too.
  source()->SetButtonsIsDisabled(true);
  Tab();
  ExpectState(*this, true, "ignored");
}

TEST_F(PlatformControllCursorTest, AdFlowFreesOnlyACapturedCursorAndLeavesTheToggleAlone) {
  Make(Platform::Desktop);
  // With a free cursor the pair must do nothing. If DisableMouse captured regardless, closing an
  // advertisement would take the cursor from a player who had left it free.
  toggle->EnableMouse();
  ExpectState(*this, true, "free: EnableMouse changes nothing");
  toggle->DisableMouse();
  ExpectState(*this, true, "free: DisableMouse changes nothing");

  Tab();
  toggle->EnableMouse();
  EXPECT_EQ(cursor().lock, CursorLockMode::Confined);
  EXPECT_TRUE(cursor().visible) << "shown for the advertisement";
  // Only the cursor itself changes. The flag keeps the player's choice, which is how DisableMouse
  // can tell that the cursor has to be captured again.
  EXPECT_FALSE(toggle->mouseEnabled());
  EXPECT_EQ(image->color(), MouseDisableButton::CAPTURED_COLOR) << "stays green";
  toggle->DisableMouse();
  ExpectState(*this, false, "captured again when it closes");
}

TEST_F(PlatformControllCursorTest, OnMobileTheToggleIsGoneAndTabDoesNothing) {
  Make(Platform::Mobile);
  EXPECT_FALSE(toggle->gameObject().activeSelf());
  // Compared with the state before Tab and not with fixed values, because the point is that
  // nothing changes.
  Cursor before = cursor();
  Tab();
  EXPECT_TRUE(toggle->mouseEnabled());
  EXPECT_EQ(cursor().lock, before.lock);
  EXPECT_EQ(cursor().visible, before.visible);
}

TEST_F(PlatformControllCursorTest, WindowsWithButtonsFreeTheCursorWhileTheyShowAndGiveItBack) {
  Make(Platform::Desktop);
  // Each window is made inactive before it gets its component, so it asks for the cursor only once
  // a test shows it.
  auto window = [&](const char* name) {
    SceneObject* w = scene->CreateObject(name);
    w->SetActive(false);
    w->AddComponent<FreeCursorWhileShown>();
    return w;
  };
  SceneObject* question = window("Question");
  SceneObject* dieWindow = window("DieWindow");
  Tab();
  ExpectState(*this, false, "captured for looking");
  question->SetActive(true);
  EXPECT_EQ(cursor().lock, CursorLockMode::Confined) << "free to click an answer";
  EXPECT_TRUE(cursor().visible);
  EXPECT_EQ(image->color(), MouseDisableButton::FREE_COLOR) << "the toggle shows the cursor is free";
  // The second window opens before the first closes, so the requests go 1, 2, 1 and do not reach 0
  // in between. Freeing the cursor must depend on the count, not on the last window to change.
  dieWindow->SetActive(true);
  question->SetActive(false);
  EXPECT_EQ(cursor().lock, CursorLockMode::Confined) << "one window still wants it";
  // Destroyed while still shown, without being hidden first: its request has to be given back on
  // this path too.
  SceneObject::Destroy(dieWindow);
  Frame();
  ExpectState(*this, false, "captured again after the last window, as before it");
  // The count is static and outlives a window, so a request left over would keep the cursor free
  // for later windows and tests.
  EXPECT_EQ(MouseDisableButton::freeCursorRequests(), 0);

  // Over a window Tab still captures the cursor to look around, and frees it again.
  question->SetActive(true);
  Tab();
  EXPECT_EQ(cursor().lock, CursorLockMode::Locked);
  EXPECT_EQ(image->color(), MouseDisableButton::CAPTURED_COLOR);
  Tab();
  EXPECT_EQ(cursor().lock, CursorLockMode::Confined);
  // Captures again while the window is open, so the window closes over a locked cursor. The state
  // expected afterwards is the captured one from before it opened.
  Tab();
  question->SetActive(false);
  ExpectState(*this, false, "the choice from before the window");

  // A player who left the cursor free keeps it free after a window.
  Tab();
  question->SetActive(true);
  question->SetActive(false);
  ExpectState(*this, true, "free, as the player chose");
}

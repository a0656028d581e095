/*
 * Lets a test stand in for the input backend and observe what the game's input source makes of the
 * events. Build has to come first: it loads the controls that the lookups search for and
 * initialises the source. After that each input helper runs one whole frame, and results are read
 * either from the source afterwards or from a probe component that samples it during the frame.
 * The probe is needed for presses that are cleared before the frame is over.
 */
#pragma once
// A headless engine with the on-screen controls of the game screen (stick,
// jump, sprint, two ability buttons with icons, progress ring) and the
// PlatformControll that owns them, on a 1920x1080 screen at canvas scale 1.
// Frames run at a fixed 1/60 s with a seeded random source; input is fed the
// way a backend feeds it (after the input's frame start).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Engine.h"
#include "engine/ui/OnScreenJoystick.h"
#include "game/player/ButtonActionsHandler.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/PlatformControll.h"

namespace controls_test {

using namespace engine;

constexpr float DT = 1.0f / 60.0f;

// Screen points (pixels from the bottom-left) of the controls' centres.
constexpr Vec2 STICK{300, 300};  // radius 150
// These points repeat the anchoredPosition values in the scene text below, so a control must be
// moved in both places. At 120 by 120 around its centre, Jump covers x 1640 to 1760 and y 140 to
// 260.
constexpr Vec2 JUMP{1700, 200};
constexpr Vec2 SPRINT{1500, 200};
constexpr Vec2 ABILITY0{1700, 450};
constexpr Vec2 ABILITY1{1500, 450};
constexpr Vec2 NOWHERE{1000, 900};  // no control there

// The controls component refers to the others by id, not by name. The icons and the ring have
// raycastTarget off, so a touch on an icon reaches the button under it.
inline const char* kControlsScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
   "children": [
     {"id": "stick", "name": "Stick",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300], "sizeDelta": [300, 300]},
      "components": [{"type": "Image"}, {"type": "OnScreenJoystick", "_handle": "handle", "_deadZone": 0.1}],
      "children": [{"id": "handle", "name": "Handle", "rectTransform": {"sizeDelta": [100, 100]},
                    "components": [{"type": "Image"}]}]},
     {"id": "jump", "name": "Jump",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [1700, 200], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}]},
     {"id": "sprint", "name": "Sprint",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [1500, 200], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}]},
     {"id": "ability0", "name": "Ability0",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [1700, 450], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}],
      "children": [{"id": "icon0", "name": "Icon", "rectTransform": {"sizeDelta": [80, 80]},
                    "components": [{"type": "Image", "raycastTarget": false}]}]},
     {"id": "ability1", "name": "Ability1",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [1500, 450], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}],
      "children": [{"id": "icon1", "name": "Icon", "rectTransform": {"sizeDelta": [80, 80]},
                    "components": [{"type": "Image", "raycastTarget": false}]}]},
     {"id": "ring", "name": "InteractRing", "rectTransform": {"sizeDelta": [200, 200]},
      "components": [{"type": "Image", "raycastTarget": false, "imageType": "Filled", "fillAmount": 0}]}]},
  {"id": "controls", "name": "Controls",
   "components": [{"type": "PlatformControll", "_joystick": "stick", "_jumpButton": "jump", "_sprintButton": "sprint",
                   "_abilityButtons": ["ability0", "ability1"], "_abilityImages": ["icon0", "icon1"],
                   "_intercactTimeView": "ring"}]}]})";

struct ControlsFixture : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("controls");
  // launchPlatform is static and outlives the test, so its value is kept here before Build changes
  // it and put back by the destructor.
  Platform savedPlatform = ApplicationManager::launchPlatform;

  ControlsFixture() {
    Random::Seed(11);
    // Equal to the canvas's referenceResolution, which is what makes one canvas unit one screen
    // pixel and lets the points above be used as touch positions.
    engine.input().SetScreenSize({1920, 1080});
  }
  ~ControlsFixture() override { ApplicationManager::launchPlatform = savedPlatform; }

  // Loads the controls and initialises PlatformControll for the platform.
  void Build(Platform platform) {
    // Set before Init, so the controls are initialised for this platform and not for the one left
    // by earlier code.
    ApplicationManager::launchPlatform = platform;
    SceneLoader::LoadJsonInto(*scene, Json::parse(kControlsScene), "controls-fixture.json");
    controls()->Init();
    Frame();  // first layout
  }

  // Looks the object up on each call and needs Build to have run, since the scene is empty until
  // then.
  PlatformControll* controls() const { return scene->Find("Controls")->GetComponent<PlatformControll>(); }
  IMovementInput* source() const { return controls()->movementInput(); }
  OnScreenJoystick* stick() const { return scene->Find("Canvas/Stick")->GetComponent<OnScreenJoystick>(); }
  ButtonActionsHandler* button(const std::string& name) const {
    return scene->Find("Canvas/" + name)->GetComponent<ButtonActionsHandler>();
  }

  // Events are fed between BeginFrame and the engine's frame, so they belong to the frame that is
  // about to run. Called without events, it lets held keys and touches carry on.
  void Frame(const std::function<void(Input&)>& events = {}) {
    engine.input().BeginFrame();
    if (events) events(engine.input());
    engine.Frame(DT);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Down(int finger, Vec2 p) {
    Frame([&](Input& in) { in.TouchDown(finger, p); });
  }
  void MoveTo(int finger, Vec2 p) {
    Frame([&](Input& in) { in.TouchMove(finger, p); });
  }
  void Up(int finger, Vec2 p) {
    Frame([&](Input& in) { in.TouchUp(finger, p); });
  }
  // Keys in neither list keep their state. Downs are fed before ups, so a key named in both ends
  // the frame released.
  void Keys(std::initializer_list<Key> down, std::initializer_list<Key> up = {}) {
    Frame([&](Input& in) {
      for (Key k : down) in.KeyDown(k);
      for (Key k : up) in.KeyUp(k);
    });
  }
};

// Reads the input source during Update, as gameplay does, and keeps what it saw per frame.
class SourceProbe : public Component {
  LO_COMPONENT(SourceProbe)
 public:
  // Asked again in every Update, so the probe follows a source that is replaced later.
  std::function<IMovementInput*()> source;
  struct Seen {
    bool first = false, firstHold = false, second = false, secondHold = false, jump = false, sprint = false;
  };
  std::vector<Seen> seen;
  void Update() override {
    IMovementInput* s = source ? source() : nullptr;
    // A frame without a source leaves no entry, so seen can be shorter than the number of frames
    // run.
    if (!s) return;
    // The values fill Seen by position, so the reads must stay in the order of its fields.
    seen.push_back({s->ReadFirstAttackButton(), s->ReadFirstAttackButtonHold(), s->ReadSecondAttackButton(),
                    s->ReadSecondAttackButtonHold(), s->ReadJumpButton(), s->ReadSprintRun()});
  }
  // Needs at least one recorded frame, because back() on an empty vector is undefined.
  const Seen& last() const { return seen.back(); }
};

}  // namespace controls_test

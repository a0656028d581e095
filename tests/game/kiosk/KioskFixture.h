#pragma once
// A headless kiosk corner: the on-screen controls with their PlatformControll
// (keyboard-and-mouse source, so Q is ability button 0 and E button 1), a
// camera at eye height looking down -Z with the look ray on it, a floor, and
// the audio facade without effect sources (every sound it is asked for shows
// in the log as "<key>" cannot play, which is how the tests hear it).
// Frames run at a fixed 1/60 s with a seeded random source.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Outline.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/InterectableCollector.h"
#include "game/kiosk/InterectableItem.h"
#include "game/kiosk/RaycastInteractor.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/PlatformControll.h"

namespace kiosk_test {

using namespace engine;

constexpr float DT = 1.0f / 60.0f;
constexpr float EYE_Y = 1.6f;

inline const char* kKioskCorner = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {},
   "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
   "children": [
     {"id": "stick", "name": "Stick",
      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300], "sizeDelta": [300, 300]},
      "components": [{"type": "Image"}, {"type": "OnScreenJoystick", "_handle": "handle"}],
      "children": [{"id": "handle", "name": "Handle", "rectTransform": {"sizeDelta": [100, 100]},
                    "components": [{"type": "Image"}]}]},
     {"id": "jump", "name": "Jump", "rectTransform": {"anchoredPosition": [700, 200], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}]},
     {"id": "sprint", "name": "Sprint", "rectTransform": {"anchoredPosition": [500, 200], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}]},
     {"id": "ability0", "name": "Ability0", "rectTransform": {"anchoredPosition": [700, 450], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}],
      "children": [{"id": "icon0", "name": "Icon", "rectTransform": {"sizeDelta": [80, 80]},
                    "components": [{"type": "Image", "raycastTarget": false}]}]},
     {"id": "ability1", "name": "Ability1", "rectTransform": {"anchoredPosition": [500, 450], "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "ButtonActionsHandler"}],
      "children": [{"id": "icon1", "name": "Icon", "rectTransform": {"sizeDelta": [80, 80]},
                    "components": [{"type": "Image", "raycastTarget": false}]}]},
     {"id": "ring", "name": "InteractRing", "rectTransform": {"sizeDelta": [200, 200]},
      "components": [{"type": "Image", "raycastTarget": false, "imageType": "Filled", "fillAmount": 0}]}]},
  {"id": "controls", "name": "Controls",
   "components": [{"type": "PlatformControll", "_joystick": "stick", "_jumpButton": "jump", "_sprintButton": "sprint",
                   "_abilityButtons": ["ability0", "ability1"], "_abilityImages": ["icon0", "icon1"],
                   "_intercactTimeView": "ring"}]},
  {"id": "audio", "name": "Audio", "components": [{"type": "AudioManager"}]},
  {"id": "floor", "name": "Floor", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1.6, 0]},
   "components": [{"type": "Camera"}, {"type": "RaycastInteractor", "_camera": "cam"}]}
]})";

// A usable thing that counts its uses.
class CountingThing : public InterectableItem {
  LO_COMPONENT(CountingThing)
 public:
  int uses = 0;
  void OnInteract() override {
    bool looking = isPlayerLooking;
    InterectableItem::OnInteract();
    if (looking) ++uses;
  }
};

struct KioskFixture : ::testing::Test {
  LogCapture log;
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("kiosk");
  Platform savedPlatform = ApplicationManager::launchPlatform;

  KioskFixture() {
    Log::SetQuiet(getenv("LO_TEST_VERBOSE") == nullptr);
    Random::Seed(5);
    engine.input().SetScreenSize({1920, 1080});
    ApplicationManager::launchPlatform = Platform::Desktop;
    SceneLoader::LoadJsonInto(*scene, Json::parse(kKioskCorner), "kiosk-corner.json");
    controls()->Init();
  }
  ~KioskFixture() override { ApplicationManager::launchPlatform = savedPlatform; }

  // Adds objects (a scene fragment's "objects" list, as JSON text) to the
  // scene.
  void Add(const std::string& objectsJson) {
    SceneLoader::LoadJsonInto(*scene, Json::parse("{\"objects\": " + objectsJson + "}"), "fixture-things.json");
    // Ids do not reach across files: the look ray is wired here, as scene data
    // would.
    for (const auto& o : scene->AllObjects()) {
      for (auto* item : o->GetComponents<InterectableItem>())
        if (!item->GetRaycaster()) item->SetRaycaster(ray());
      for (auto* receiver : o->GetComponents<InterectableCollector>())
        if (!receiver->raycaster()) receiver->SetRaycaster(ray());
    }
  }

  PlatformControll* controls() const { return PlatformControll::Instance(); }
  RaycastInteractor* ray() const { return scene->Find("Main Camera")->GetComponent<RaycastInteractor>(); }
  Transform& cam() const { return scene->Find("Main Camera")->transform(); }
  SceneObject* Obj(const std::string& path) const { return scene->Find(path); }
  template <class T>
  T* Get(const std::string& path) const {
    SceneObject* o = scene->Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  float ring() const { return controls()->interactTimeView()->fillAmount(); }
  bool buttonShown(int i) const { return Obj(i == 0 ? "Canvas/Ability0" : "Canvas/Ability1")->activeSelf(); }
  std::string buttonIcon(int i) const {
    return Obj(i == 0 ? "Canvas/Ability0/Icon" : "Canvas/Ability1/Icon")->GetComponent<Image>()->sprite().name;
  }
  bool outlined(const std::string& path) const {
    auto* o = Get<Outline>(path);
    return o && o->enabled();
  }
  // How many times the facade was asked for the sound so far.
  int played(const std::string& key) const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.find("\"" + key + "\" cannot play") != std::string::npos) ++n;
    return n;
  }

  void LookAt(Vec3 point) { cam().LookAt(point); }
  void Frame() {
    engine.input().BeginFrame();
    engine.Frame(DT);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(float s) { Frames(static_cast<int>(s / DT + 0.5f)); }
  // Q goes down (or up) in one frame and stays so.
  void Hold(bool down) {
    engine.input().BeginFrame();
    if (down)
      engine.input().KeyDown(Key::Q);
    else
      engine.input().KeyUp(Key::Q);
    engine.Frame(DT);
  }
  // A press in one frame, released in the next.
  void Press() {
    Hold(true);
    Hold(false);
  }
  // Holds Q until a use of `seconds` completes, then lets go.
  void HoldUntilUsed(float seconds) {
    Hold(true);
    Seconds(seconds + 2 * DT);
    Hold(false);
  }
};

}  // namespace kiosk_test

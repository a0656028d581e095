#pragma once
// A headless kiosk corner built in code: two kiosk lights with a glowing tube,
// the switch lever, a grill with its glow and spit, a stand-in visitor spawner
// and two street lamps. Fixed 1/60 s steps, seeded random source.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TweenManager.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "game/devices/ClientMoveAwaySource.h"
#include "game/devices/KioskLightsControll.h"
#include "game/devices/LightSwitch.h"
#include "game/devices/StreetLightsControll.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/ui/Rotate.h"

namespace lightstest {

using namespace engine;

constexpr float DT = 1.0f / 60;

// Plays the visitor spawner's part: raises the departure event on demand.
class FakeSpawner : public ClientMoveAwaySource {
  LO_COMPONENT(FakeSpawner)
public:
  void VisitorLeft() { ClientMoveAwayHandler.Raise(); }
};

// A light's on/off changes as seen after each frame.
struct Change {
  double time;
  bool on;
};

struct LightsFixture : ::testing::Test {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  Scene *scene = engine->CreateEmptyScene("lights", 1);

  Light *kioskLight = nullptr;
  Light *windowLight = nullptr;
  MeshRenderer *tube = nullptr;
  Transform *lever = nullptr;
  ShawarmaAppliance *grill = nullptr;
  SceneObject *grillGlow = nullptr;
  Rotate *spit = nullptr;
  FakeSpawner *spawner = nullptr;
  KioskLightsControll *lights = nullptr;

  LightsFixture() { Random::Seed(7); }
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }

  Light *NewLight(const char *name) {
    return scene->CreateObject(name)->AddComponent<Light>();
  }
  MeshRenderer *NewGlowMesh(const char *name) {
    MeshRenderer *m = scene->CreateObject(name)->AddComponent<MeshRenderer>();
    m->material.color = {0.9f, 0.95f, 1.0f, 1};
    m->material.emission = {1.3f, 1.45f, 1.5f, 1};
    m->material.unlit = true;
    return m;
  }

  // The kiosk corner; `withSpawner` false leaves the spawner reference empty.
  void BuildKiosk(int chanceToDropLights = 100, bool withSpawner = true) {
    kioskLight = NewLight("KioskLight");
    windowLight = NewLight("WindowLight");
    tube = NewGlowMesh("FluorescentTube");
    lever = &scene->CreateObject("Lever")->transform();
    SceneObject *grillObj = scene->CreateObject("Grill");
    grillGlow = scene->CreateObject("GrillGlow", &grillObj->transform());
    spit = scene->CreateObject("Spit", &grillObj->transform())
               ->AddComponent<Rotate>();
    grill = grillObj->AddComponent<ShawarmaAppliance>();
    grill->SetParts(grillGlow, spit);
    if (withSpawner)
      spawner =
          scene->CreateObject("HumansSpawner")->AddComponent<FakeSpawner>();
    lights =
        scene->CreateObject("KioskLights")->AddComponent<KioskLightsControll>();
    lights->SetParts({kioskLight, windowLight}, spawner, lever, grill,
                     chanceToDropLights);
    lights->lightMeshes().push_back(tube);
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      engine->Frame(DT);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  double Now() const { return engine->time().time; }

  // Runs `seconds` of frames, noting every change of `light`'s state.
  std::vector<Change> Record(Light *light, float seconds) {
    std::vector<Change> out;
    bool last = light->enabled();
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
      Frames();
      if (light->enabled() != last) {
        last = light->enabled();
        out.push_back({Now(), last});
      }
    }
    return out;
  }

  bool KioskLit() const {
    return kioskLight->enabled() && windowLight->enabled();
  }
  bool KioskDark() const {
    return !kioskLight->enabled() && !windowLight->enabled();
  }
  // Degrees between the lever's rotation and (x, 0, 0).
  float LeverOff(float xDegrees) const {
    return Angle(lever->localRotation(), Quat::Euler(xDegrees, 0, 0));
  }
};

} // namespace lightstest

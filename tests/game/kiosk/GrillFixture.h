#pragma once
// The grill corner built in code: the meat stock (limited, capacity 3), the
// grill with its glow and spit, its switch, the kiosk lights, and the board's
// open shawarma with its ingredient views and the ready shawarma. Fixed 1/60 s
// steps, seeded random source.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TweenManager.h"
#include "engine/render/Light.h"
#include "engine/scene/Engine.h"
#include "game/devices/KioskLightsControll.h"
#include "game/kiosk/CollectItemsSpawner.h"
#include "game/kiosk/LessonHighlight.h"
#include "game/kiosk/ShavermOpen.h"
#include "game/kiosk/ShawarmaAppliance.h"
#include "game/kiosk/SwitcherEnableSawarmaAppliance.h"
#include "game/ui/Rotate.h"

namespace grilltest {

using namespace engine;

struct GrillFixture : ::testing::Test {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  Scene *scene = engine->CreateEmptyScene("grill", 1);

  CollectItemsSpawner *meatStock = nullptr;
  ShawarmaAppliance *grill = nullptr;
  SceneObject *glow = nullptr;
  Rotate *spit = nullptr;
  Transform *grillArrow = nullptr;
  Light *kioskLight = nullptr;
  KioskLightsControll *lights = nullptr;
  SwitcherEnableSawarmaAppliance *grillSwitch = nullptr;
  Transform *switchArrow = nullptr;

  GrillFixture() { Random::Seed(5); }
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }

  Transform *NewArrow(const char *name) {
    SceneObject *o = scene->CreateObject(name);
    o->SetActive(false);
    return &o->transform();
  }

  // `meatCount` items in a limited stock (0 gives the default capacity of 3).
  void Build(int meatCount = 0) {
    meatStock =
        scene->CreateObject("MeatStock")->AddComponent<CollectItemsSpawner>();
    meatStock->SetStock(TemplateRef{}, /*isUnlimit=*/false, meatCount);
    SceneObject *grillObj = scene->CreateObject("Grill");
    glow = scene->CreateObject("GrillGlow", &grillObj->transform());
    spit = scene->CreateObject("Spit", &grillObj->transform())
               ->AddComponent<Rotate>();
    grill = grillObj->AddComponent<ShawarmaAppliance>();
    grillArrow = NewArrow("GrillArrow");
    grill->SetParts(glow, spit, grillArrow);
    grill->SetStock(meatStock, 5);
    grill->IsEnable = false;
    kioskLight = scene->CreateObject("KioskLight")->AddComponent<Light>();
    lights =
        scene->CreateObject("KioskLights")->AddComponent<KioskLightsControll>();
    lights->SetParts({kioskLight}, nullptr, nullptr, grill);
    grillSwitch = scene->CreateObject("GrillSwitch")
                      ->AddComponent<SwitcherEnableSawarmaAppliance>();
    switchArrow = NewArrow("SwitchArrow");
    grillSwitch->SetParts(lights, grill, switchArrow);
    Frames();
  }

  // One completed use as the look ray and a full hold give it; the look then
  // leaves.
  template <class T> static void Use(T *thing) {
    thing->OnLookEnter();
    thing->OnInteract();
    thing->OnLookExit();
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      engine->Frame(1.0f / 60);
  }
};

} // namespace grilltest

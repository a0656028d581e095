/*
 * Each test gets its own engine and empty scene, so no account carries over from one test to the
 * next. A test may first put save text in the preferences, then adds the save store and the
 * manager, then a label if it needs one, and steps frames by hand so that the new components
 * start. Reading the stored amount goes through the save store pointer, so the store and manager
 * must be added first.
 */
#pragma once
// A headless scene with the save store, the account and a money label, a small
// two-language table, stepped at a fixed 1/60 s.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Localization.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/kiosk/MoneyView.h"
#include "game/kiosk/ResourcesManager.h"
#include "game/shell/SaveSystem.h"

namespace moneytest {

using namespace engine;
using MyScripts::EResourceType;
using MyScripts::ResourcesManager;

struct MoneyFixture : ::testing::Test {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  // Members initialise in declaration order, so the engine has to stay declared above the scene it
  // creates.
  Scene *scene = engine->CreateEmptyScene("main", 1);

  MoneyFixture() {
    Random::Seed(11);
    engine->GetSubsystem<Localization>().LoadFromText(
        "Key,English,Russian,Spanish,Turkish,German\n"
        "Env.YourIncome,Your income,Ваш доход,Tus ingresos,Gelirin,Deine "
        "Einnahmen\n",
        "money-test.csv");
  }
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }

  Preferences &prefs() { return engine->GetSubsystem<Preferences>(); }
  // What a previous run left in the save store.
  void StoreBeforeStart(const std::string &savesJson) {
    // The whole save is one JSON object under a single key, with the amount as a text field inside
    // it, as in {"MoneyInMap":"40"}.
    prefs().SetString(SaveSystem::SAVES_KEY, savesJson);
  }

  SaveSystem *saves = nullptr;
  ResourcesManager *AddStoreAndManager() {
    saves = scene->CreateObject("SaveSystem")->AddComponent<SaveSystem>();
    return scene->CreateObject("ResourcesManager")
        ->AddComponent<ResourcesManager>();
  }
  MoneyView *AddLabel(Text **textOut = nullptr) {
    SceneObject *o = scene->CreateObject("MoneyLabel");
    Text *t = o->AddComponent<Text>();
    MoneyView *v = o->AddComponent<MoneyView>();
    v->SetView(t);
    if (textOut)
      *textOut = t;
    return v;
  }
  std::string Stored() {
    // The fallback text keeps a missing entry distinct from a stored "0".
    return saves->GiveInfo(ResourcesManager::SAVE_MONEY_KEY, "<none>");
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      engine->Frame(1.0f / 60);
  }
};

} // namespace moneytest

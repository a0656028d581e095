#pragma once
// A headless engine with a small scene read from JSON, stepped at a fixed
// 1/60 s with a seeded random source; the save store and, where a test needs
// one, a player body standing still on a floor.
#include <utility>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Preferences.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Engine.h"
#include "tests/support/FixedSteps.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/IMovementInput.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/SaveSystem.h"
#include "tests/support/ScriptedInput.h"

namespace threats_test {

using namespace engine;

constexpr float DT = 1.0f / 60;

using StillInput = ScriptedInput;  // a player who never touches the controls

// One headless run; a test may make several (each case a fresh start).
struct ThreatsWorld {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("threats", 1);
  LogCapture log;
  StillInput input;
  FirstPersonCharacter* player = nullptr;

  ThreatsWorld() {
    Random::Seed(7);
    Log::SetQuiet(true);
  }
  ThreatsWorld(const ThreatsWorld&) = delete;
  ~ThreatsWorld() {
    Time::SetTimeScale(1);
    Log::SetQuiet(false);
  }

  // What the store held when the game was last left.
  void StoreBefore(const std::string& savesJson) { engine.GetSubsystem<Preferences>().SetString("Saves", savesJson); }
  void Load(const std::string& json) { SceneLoader::LoadJsonInto(*scene, Json::parse(json), "threats-fixture.json"); }
  std::string Stored(const std::string& key) { return SaveSystem::Instance()->GiveInfo(key, "<none>"); }

  void SpawnPlayer(Vec3 at) {
    SceneObject* floor = scene->CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
    SceneObject* body = scene->CreateObject("Player");
    body->transform().SetPosition(at);
    player = body->AddComponent<FirstPersonCharacter>();
    player->SetMovementInput(&input);
    LinkToPlayerInScene::GivePlayer(player);
  }
  void MovePlayer(Vec3 to) { player->TeleportPosition(to, false, true); }

  SceneObject* Obj(const std::string& path) {
    SceneObject* o = scene->Find(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    return o;
  }
  template <class T>
  T* Get(const std::string& path) {
    SceneObject* o = Obj(path);
    T* t = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(t, nullptr) << path << " has no " << T::kTypeName;
    return t;
  }
  void Frames(int n) { testsupport::Frames(engine, n); }
  void Seconds(float s) { testsupport::Seconds(engine, s); }
  template <class F>
  float SecondsUntil(F&& condition, float limit) {
    return testsupport::SecondsUntil(engine, std::forward<F>(condition), limit);
  }
};

struct ThreatsFixture : ::testing::Test, ThreatsWorld {};

}  // namespace threats_test

#pragma once
// A headless engine with an interface scene read from JSON, a fixed 1/60 s
// step and a seeded random source; input is fed the way a backend feeds it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

using namespace engine;

struct UiFixture : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("ui");

  UiFixture() {
    Random::Seed(7);
    engine.input().SetScreenSize({1920, 1080});
  }

  void Load(const std::string& json) { SceneLoader::LoadJsonInto(*scene, Json::parse(json), "ui-fixture.json"); }
  // The load error text, or "" if it loaded.
  std::string LoadError(const std::string& json) {
    try {
      Load(json);
    } catch (const SceneDataError& e) {
      return e.what();
    }
    return "";
  }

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
  UiSystem& ui() { return engine.GetSubsystem<UiSystem>(); }

  // One frame; events are fed after the input's frame start, as a backend does.
  void Frame(const std::function<void(Input&)>& events = {}) {
    engine.input().BeginFrame();
    if (events) events(engine.input());
    engine.Frame(1.0f / 60.0f);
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
  void Tap(int finger, Vec2 p) {
    Down(finger, p);
    Up(finger, p);
  }
};

}  // namespace uitest

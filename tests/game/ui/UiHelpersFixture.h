#pragma once
// A headless engine with a small scene read from JSON, stepped at a fixed
// 1/60 s with a seeded random source.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"

namespace uihelpers {

using namespace engine;

constexpr float DT = 1.0f / 60;

struct UiHelpersFixture : ::testing::Test {
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("ui helpers");

  UiHelpersFixture() { Random::Seed(3); }

  void Load(const std::string& json) { SceneLoader::LoadJsonInto(*scene, Json::parse(json), "helpers-fixture.json"); }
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
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(DT);
  }
  // Frames for that many seconds of fixed steps.
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
};

}  // namespace uihelpers

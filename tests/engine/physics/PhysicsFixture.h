/*
 * Gives physics tests a seeded engine with an empty scene, helpers that add boxes and floors, and
 * a stepper that advances whole frames of DT. A TriggerProbe added to a trigger object logs its
 * enter and exit callbacks, so a test can step the scene first and inspect the calls afterwards.
 */
#pragma once
// A small scene made in code, driven at a fixed 60 Hz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"

namespace physics_test {

constexpr float DT = 1.0f / 60.0f;

// Records trigger callbacks with the frame they came in.
class TriggerProbe : public engine::Component {
  LO_COMPONENT(TriggerProbe)
 public:
  struct Call {
    bool enter;
    std::string other;
    int64_t frame;
  };
  std::vector<Call> calls;
  // Optional hook, run after the call is logged, so it already finds its own entry in calls.
  std::function<void(bool enter, engine::Collider&)> onCall;
  void OnTriggerEnter(engine::Collider& other) override { Record(true, other); }
  void OnTriggerExit(engine::Collider& other) override { Record(false, other); }
  int Count(bool enter) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& c : calls) n += c.enter == enter;
    return n;
  }

 private:
  void Record(bool enter, engine::Collider& other) {
    // The name is copied, so an entry stays readable after the other object is destroyed.
    calls.push_back({enter, other.gameObject().name, engine::Time::frameCount()});
    if (onCall) onCall(enter, other);
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    // Reseeded for each test, so random draws don't depend on which tests ran before.
    engine::Random::Seed(1234);
    scene = engine.CreateEmptyScene("physics");
  }

  engine::SceneObject* Box(const std::string& name, engine::Vec3 pos, engine::Vec3 size, int layer = 0,
                           bool trigger = false) {
    engine::SceneObject* o = scene->CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition(pos);
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return o;
  }
  // A 40 x 1 x 40 floor whose top is at y = top.
  engine::SceneObject* Floor(float top = 0) { return Box("Floor", {0, top - 0.5f, 0}, {40, 1, 40}); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(DT);
  }
  engine::PhysicsWorld& world() { return engine::PhysicsWorld::Get(); }

  // Owns the scene that the pointer below refers to; tests may point scene at a newer one.
  engine::Engine engine;
  engine::Scene* scene = nullptr;
};

}  // namespace physics_test

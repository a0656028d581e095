// Cost of one fixed physics step in a kiosk-sized scene: static boxes, a few
// dynamic items, triggers and a walking character body.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"

namespace {

using namespace engine;

// Fills the scene that both benchmarks below measure. Positions are drawn from Random in the order
// statics, triggers, items, so after Seed(7) the item count cannot shift the boxes, while one more
// static moves the triggers and items that follow.
void BuildScene(Scene& scene, int statics, int items, int triggers) {
  auto box = [&](const char* name, Vec3 pos, Vec3 size, bool trigger) {
    SceneObject* o = scene.CreateObject(name);
    o->transform().SetPosition(pos);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return o;
  };
  // One unit thick and centred at y = -0.5, so its top lies at y = 0; a static of height 1 at y =
  // 0.5 then rests on it.
  box("Floor", {0, -0.5f, 0}, {60, 1, 60}, false);
  for (int i = 0; i < statics; ++i)
    box("Static", {Random::Range(-20.f, 20.f), 0.5f, Random::Range(-20.f, 20.f)}, {1, 1, 1}, false);
  for (int i = 0; i < triggers; ++i)
    box("Zone", {Random::Range(-20.f, 20.f), 1, Random::Range(-20.f, 20.f)}, {2, 2, 2}, true);
  for (int i = 0; i < items; ++i) {
    SceneObject* o = scene.CreateObject("Item");
    o->transform().SetPosition({Random::Range(-5.f, 5.f), Random::Range(1.f, 4.f), Random::Range(-5.f, 5.f)});
    o->AddComponent<SphereCollider>()->radius = 0.1f;
    o->AddComponent<Rigidbody>();
  }
  SceneObject* p = scene.CreateObject("Player");
  p->transform().SetPosition({0, 0.01f, 0});
  p->AddComponent<CharacterBody>()->SetMovementDirection({0.7f, 0, -0.7f});
}

void BM_PhysicsStep(benchmark::State& state) {
  // The library may call this function several times to settle on an iteration count; seeding anew
  // gives each call the same layout.
  Random::Seed(7);
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("bench");
  BuildScene(*scene, int(state.range(0)), int(state.range(1)), int(state.range(2)));
  PhysicsWorld& world = PhysicsWorld::Get();
  // Nothing is reset between iterations: each step goes on from the last, so the average covers
  // the scene as it evolves.
  for (auto _ : state) world.Step(world.fixedTimeStep);
}
BENCHMARK(BM_PhysicsStep)->Args({50, 10, 10})->Args({200, 40, 20});

void BM_Raycast(benchmark::State& state) {
  Random::Seed(7);
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("bench");
  BuildScene(*scene, 200, 0, 20);
  PhysicsWorld& world = PhysicsWorld::Get();
  // From y = 1.6 the ray drops 0.1 per unit of z, so its line reaches floor level at (4.8, 0,
  // -16), well inside the 60 by 60 floor.
  for (auto _ : state) benchmark::DoNotOptimize(world.Raycast({0, 1.6f, 0}, {0.3f, -0.1f, -1}));
}
BENCHMARK(BM_Raycast);

}  // namespace

BENCHMARK_MAIN();

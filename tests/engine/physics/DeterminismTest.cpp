/*
 * Runs the same random scene several times and compares what came out, to show that a run depends
 * on its seed alone. RunScene seeds the shared random source, builds the scene, steps it at the
 * fixed DT and returns an Outcome, which the test compares exactly, without a tolerance.
 */
#include <vector>

#include "PhysicsFixture.h"

using namespace engine;
using physics_test::DT;
using physics_test::TriggerProbe;

namespace {

// A walk through falling crates and a trigger, driven by the seeded random
// source: everything that can be observed afterwards.
struct Outcome {
  std::vector<Vec3> positions;
  std::vector<int64_t> triggerFrames;
  bool operator==(const Outcome&) const = default;
};

Outcome RunScene(uint64_t seed) {
  // Seeding comes before the first draw, since crate positions and walking directions share one
  // random sequence.
  Random::Seed(seed);
  Engine engine;
  Scene* scene = engine.CreateEmptyScene("determinism");
  auto box = [&](const char* name, Vec3 pos, Vec3 size, bool trigger) {
    SceneObject* o = scene->CreateObject(name);
    o->transform().SetPosition(pos);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return o;
  };
  box("Floor", {0, -0.5f, 0}, {30, 1, 30}, false);
  auto* probe = box("Zone", {2, 1, -2}, {2, 2, 2}, true)->AddComponent<TriggerProbe>();
  std::vector<SceneObject*> crates;
  for (int i = 0; i < 12; ++i) {
    // Braced initialisers are evaluated left to right, so x, y and z take their draws in a fixed
    // order.
    SceneObject* c = box("Crate", {Random::Range(-3.f, 3.f), Random::Range(1.f, 5.f), Random::Range(-3.f, 3.f)},
                         {0.3f, 0.3f, 0.3f}, false);
    c->AddComponent<Rigidbody>();
    crates.push_back(c);
  }
  SceneObject* player = scene->CreateObject("Player");
  auto* body = player->AddComponent<CharacterBody>();
  for (int frame = 0; frame < 240; ++frame) {
    if (frame % 30 == 0) body->SetMovementDirection({Random::Range(-1.f, 1.f), 0, Random::Range(-1.f, 1.f)});
    if (frame % 50 == 0) body->Jump();
    // Jump is held for ten frames, for example from frame 50 to frame 60.
    if (frame % 50 == 10) body->StopJumping();
    engine.Frame(DT);
  }
  Outcome out;
  out.positions.push_back(body->position());
  for (SceneObject* c : crates) out.positions.push_back(c->transform().position());
  // The sign tells enter from exit: an enter in frame 57 is stored as 57, an exit in frame 80 as
  // -80.
  for (auto& call : probe->calls) out.triggerFrames.push_back(call.frame * (call.enter ? 1 : -1));
  return out;
}

TEST(DeterminismTest, SameSeedSameRun) {
  const Outcome a = RunScene(42), b = RunScene(42), c = RunScene(43);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);  // the seed does reach the scene
  EXPECT_FALSE(a.triggerFrames.empty());
}

}  // namespace

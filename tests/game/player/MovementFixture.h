#pragma once
// A player body on a floor, with a scripted input source, for the movement
// state machine's tests. Frames run at a fixed 60 Hz.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "game/player/FSMExample.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/IMovementInput.h"
#include "tests/support/ScriptedInput.h"

namespace movement_test {

constexpr float DT = 1.0f / 60.0f;

using ScriptedInput = ::ScriptedInput;

class MovementFixture : public ::testing::Test {
 protected:
  MovementFixture() {
    engine::Random::Seed(99);
    scene = engine.CreateEmptyScene("movement");
    engine::SceneObject* floor = scene->CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {60, 1, 60};
    player = scene->CreateObject("Player");
    // Turned a quarter to the left: forward input walks along -X.
    player->transform().SetPosition({0, 0.01f, 0});
    player->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    body = player->AddComponent<FirstPersonCharacter>();
    body->SetMovementInput(&input);
    example = player->AddComponent<FSMExample>();
    EXPECT_TRUE(example->Init(&input));
    body->TeleportPosition(body->position(), false, true);
  }
  FSM& fsm() { return *example->fsm(); }
  // One frame as the running game does it: the machine, then the engine.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      fsm().Update();
      engine.Frame(DT);
    }
  }
  float HorizontalSpeed() const {
    engine::Vec3 v = body->velocity();
    return engine::Vec3(v.x, 0, v.z).Length();
  }

  engine::Engine engine;
  engine::Scene* scene = nullptr;
  engine::SceneObject* player = nullptr;
  ScriptedInput input;
  FirstPersonCharacter* body = nullptr;
  FSMExample* example = nullptr;
};

}  // namespace movement_test

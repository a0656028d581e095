/*
 * Extends the physics body with a movement machine, a run timer and a hold. Awake builds the
 * machine, Update keeps the timer from the input and the ground below, and PreSimulationStep
 * suppresses motion while _canPlay is false.
 */
#include "game/player/FirstPersonCharacter.h"

#include "engine/data/Fields.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/player/FSMExample.h"

LO_REGISTER_COMPONENT(FirstPersonCharacter);

void FirstPersonCharacter::Fields(engine::FieldVisitor& v) {
  CharacterBody::Fields(v);
  v("_fsm", _fsm);
  v("cameraController", _cameraController);
}

void FirstPersonCharacter::Awake() {
  CharacterBody::Awake();
  // The machine is built once, with the body, after the body's own set-up.
  if (_fsm) _fsm->Init(_input);
}

IMovementInput* FirstPersonCharacter::MovementInput() const {
  // An input set after Awake changes the timer's source only; the machine keeps the one it was
  // built with.
  if (_input) return _input;
  if (_fsm && _fsm->input()) return _fsm->input();
  return FSMExample::PlatformInput();
}

void FirstPersonCharacter::Update() {
  IMovementInput* input = MovementInput();
  if (!input) return;
  const engine::Vec2 move = input->ReadMovementInput();
  // Squared length, so a direction shorter than 0.00001 counts as standing still.
  if (move.SqrLength() < 1e-10f) {
    _timeToRun = 0;
    return;
  }
  // The ray starts 0.1 above the position and is 1 long, so it finds ground down to 0.9 below it.
  auto hit = engine::PhysicsWorld::Get().Raycast(transform().position() + engine::Vec3(0, 0.1f, 0),
                                                 engine::Vec3(0, -1, 0), 1.0f);
  if ((hit && hit->object->layer == RUN_LAYER) || !IsGrounded())
    _timeToRun += engine::Time::deltaTime();
  else
    _timeToRun = 0;
}

void FirstPersonCharacter::PreSimulationStep(float) {
  if (_canPlay) return;
  // Held still: no walking and no jumping, but gravity keeps it on the ground.
  SetMovementDirection({});
  // A fall of -3 is kept, while a rise of 2 becomes 0.
  SetVelocity({0, std::min(0.0f, velocity().y), 0});
  StopJumping();
}

void FirstPersonCharacter::AllowPlay(float delay) { StartSequence(AllowPlayAfter(delay)); }

engine::Sequence FirstPersonCharacter::AllowPlayAfter(float delay) {
  co_await engine::Wait(delay);
  _canPlay = true;
  SetMovementDirection({});
}

#include "game/devices/Extinguisher.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/PlatformControll.h"

LO_REGISTER_COMPONENT(Extinguisher);

using namespace engine;

namespace {
IMovementInput* MovementInput() {
  PlatformControll* c = PlatformControll::Instance();
  return c ? c->movementInput() : nullptr;
}

Camera* PlayerCamera() {
  FirstPersonCharacter* player = LinkToPlayerInScene::Player();
  return player ? player->gameObject().GetComponentInChildren<Camera>() : nullptr;
}
}  // namespace

void Extinguisher::Fields(FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_inHandPosition", _inHandPosition);
  v("_inHandRotation", _inHandRotation);
  v("_effect", _effect);
}

bool Extinguisher::isSpraying() const {
  const ParticleEmitter* fx = _effect.Get();
  return inHand() && fx && fx->isPlaying();
}

void Extinguisher::TakeToHand() {
  InterectableItem::TakeToHand();
  transform().SetLocalPosition(_inHandPosition);
  transform().SetLocalEulerAngles(_inHandRotation);
}

void Extinguisher::Update() {
  InterectableItem::Update();
  if (!inHand()) return;
  IMovementInput* in = MovementInput();
  if (!in) return;
  ParticleEmitter* fx = _effect.Get();
  AudioManager* audio = AudioManager::Instance();

  // Only a press made while holding it starts the spray: a button still down
  // from taking it does nothing.
  const bool held = in->ReadFirstAttackButtonHold();
  if (in->ReadFirstAttackButton()) {
    if (fx)
      fx->Play();
    else
      Log::Error("Extinguisher", "'" + gameObject().name + "' has no _effect to spray with");
    if (audio) audio->PlayLoopEffect(SOUND_KEY);
  } else if (!held && fx && fx->isPlaying()) {
    fx->Stop();
    if (audio) audio->StopPlayEffect(SOUND_KEY);
  }

  if (held && fx && fx->isPlaying()) {
    Spray();
    return;
  }
  if (in->ReadSecondAttackButton()) DropToGround();
}

void Extinguisher::Spray() {
  Camera* cam = PlayerCamera();
  if (!cam) return;
  // The centre in whole pixels, as the look ray takes it.
  Vec2 px = cam->pixelSize();
  int cx = static_cast<int>(px.x) / 2, cy = static_cast<int>(px.y) / 2;
  Ray ray = cam->ScreenPointToRay({static_cast<float>(cx), static_cast<float>(cy)});
  auto hit = PhysicsWorld::Get().Raycast(ray.origin, ray.direction, SPRAY_DISTANCE, LayerMask::DEFAULT_RAYCAST_LAYERS);
  if (!hit || !hit->object || hit->object->name != FIRE_NAME) return;
  Transform& fire = hit->object->transform();
  if (fire.childCount() == 0) return;
  Transform* flames = fire.GetChild(0);
  float d = SPRAY_POWER * Time::deltaTime();
  flames->SetLocalScale(flames->localScale() - Vec3{d, d, d});
}

/*
 * Casts a ray from the screen centre each frame and owns the hand slot. With an empty hand it
 * moves the look from one usable thing to another; with a carried item it offers that item to the
 * receiver it hits. GiveItemToHand, RemoveItemFromHand and OnItemInHandCollect change the slot
 * first and raise the hand events afterwards, so listeners see the new state.
 */
#include "game/kiosk/RaycastInteractor.h"

#include "engine/data/Fields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"
#include "game/kiosk/CollectItem.h"
#include "game/kiosk/InterectableCollector.h"
#include "game/kiosk/InterectableItem.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/visitors/Scream.h"

LO_REGISTER_COMPONENT(RaycastInteractor);

namespace {
constexpr const char* WINDOW_NAME = "Window";
constexpr const char* TAKE_SOUND = "Click";
}  // namespace

void RaycastInteractor::Fields(engine::FieldVisitor& v) {
  v("_camera", _camera);
  v("_holdOffset", _holdOffset);
}

void RaycastInteractor::SetCamera(engine::Camera* c) { _camera = c; }

void RaycastInteractor::ResolveCamera() {
  // A camera already set is kept. Otherwise the search repeats each frame until a player exists.
  if (_camera) return;
  if (FirstPersonCharacter* player = LinkToPlayerInScene::Player())
    _camera = player->gameObject().GetComponentInChildren<engine::Camera>();
}

void RaycastInteractor::Update() {
  ResolveCamera();
  // Cleared before the early returns, so a frame without a hit cannot keep an old true.
  _playerLookToWindow = false;
  engine::Camera* cam = _camera.Get();
  if (!cam) return;

  // The centre in whole pixels, as the ring and the prompt are laid out.
  engine::Vec2 px = cam->pixelSize();
  // Integer division drops the half pixel: a width of 1921 gives 960.
  int cx = static_cast<int>(px.x) / 2, cy = static_cast<int>(px.y) / 2;
  engine::Ray ray = cam->ScreenPointToRay({static_cast<float>(cx), static_cast<float>(cy)});
  auto hit = engine::PhysicsWorld::Get().Raycast(ray.origin, ray.direction, engine::PhysicsWorld::INFINITE_DISTANCE,
                                                 engine::LayerMask::DEFAULT_RAYCAST_LAYERS);

  if (!_inHandItem) {
    // A switched-off thing (the open shawarma before the board is complete)
    // is found and shows its prompt and outline like any other; only its
    // per-frame step is off, so a hold on it never completes.
    InterectableItem* found = nullptr;
    if (hit && hit->object)
      if (auto* item = hit->object->GetComponent<InterectableItem>();
          item && item->maxInteractDistance >= hit->distance)
        found = item;
    if (!found) {
      ClearCurrentInteractable();
    } else if (found != _currentInteractable.Get()) {
      // The old thing exits first because both use button 0 and the ring; the other order would
      // wipe the new prompt.
      if (InterectableItem* old = _currentInteractable.Get()) old->OnLookExit();
      _currentInteractable = found;
      found->OnLookEnter();
    }
    // A screamer lunges when looked at, every frame the look rests on it.
    if (hit && hit->object)
      if (auto* scream = hit->object->GetComponent<Scream>()) scream->Play();
  }

  if (!hit || !hit->object) return;
  auto* receiver = hit->object->GetComponent<InterectableCollector>();
  // A receiver out of reach also leaves the window flag false.
  if (!receiver || receiver->maxInteractDistance < hit->distance) return;
  // A board that passes on a drink empties the hand itself and returns false, so the collect step
  // below runs once per item.
  if (InterectableItem* held = _inHandItem.Get())
    if (auto* carried = held->gameObject().GetComponent<CollectItem>())
      if (receiver->TryCollect(carried)) OnItemInHandCollect();
  if (hit->object->name == WINDOW_NAME) _playerLookToWindow = true;
}

void RaycastInteractor::ClearCurrentInteractable() {
  if (InterectableItem* cur = _currentInteractable.Get()) {
    // Reset before the exit call, so handlers of the look-away event find no current thing.
    _currentInteractable.Reset();
    cur->OnLookExit();
  }
  _currentInteractable.Reset();
  // OnLookExit switches button 0 off, so a held item has to show its own buttons again.
  if (InterectableItem* held = _inHandItem.Get()) held->ShowInHandAbilities();
}

void RaycastInteractor::GiveItemToHand(InterectableItem* item) {
  if (!item) return;
  ClearCurrentInteractable();
  _inHandItem = item;
  ResolveCamera();
  if (engine::Camera* cam = _camera.Get()) {
    engine::Transform& t = item->transform();
    t.SetParent(&cam->transform(), true);
    // Turns the hold offset from camera space into a world position.
    t.SetPosition(cam->transform().TransformPoint(_holdOffset));
  }
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(TAKE_SOUND);
  ItemTakeToHandHandler.Raise();
}

void RaycastInteractor::RemoveItemFromHand(InterectableItem* item) {
  // Dropping an item that is not the held one must not empty the hand.
  if (!item || item != _inHandItem.Get()) return;
  item->transform().SetParent(nullptr, true);
  _inHandItem.Reset();
  ItemDropFromHandHandler.Raise();
}

void RaycastInteractor::OnItemInHandCollect() {
  if (InterectableItem* held = _inHandItem.Get()) engine::SceneObject::Destroy(&held->gameObject());
  _inHandItem.Reset();
  // The drop event is raised for a collected item too, so that receivers put their outlines out.
  ItemDropFromHandHandler.Raise();
}

/*
 * Wraps the laid ingredients when the player uses the component: the ready object is shown, the
 * component is switched off, the ingredient objects are hidden and a running lesson ends.
 */
#include "game/kiosk/ShavermOpen.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"

LO_REGISTER_COMPONENT(ShavermOpen);

void ShavermOpen::Fields(engine::FieldVisitor &v) {
  InterectableItem::Fields(v);
  v("_readyShaverm", _readyShaverm);
  v("_allIngridients", _allIngridients);
  v("_arrowCanvas", _arrowCanvas);
}

void ShavermOpen::SetParts(
    engine::SceneObject *readyShaverm,
    std::vector<engine::Ref<engine::SceneObject>> ingredients,
    engine::Transform *arrow) {
  _readyShaverm = readyShaverm;
  _allIngridients = std::move(ingredients);
  _arrowCanvas = arrow;
}

void ShavermOpen::OnInteract() {
  // Guards the whole wrap: a use that arrives without the look changes nothing.
  if (!isPlayerLooking)
    return;
  InterectableItem::OnInteract();
  if (engine::SceneObject *ready = _readyShaverm.Get())
    ready->SetActive(true);
  else
    engine::Log::Error("ShavermOpen",
                       "no ready shawarma in _readyShaverm: nothing to show");
  if (AudioManager *audio = AudioManager::Instance())
    audio->PlayEffect(WRAP_SOUND);
  // Reached even when the ready object is missing, so one accepted use ends the wrapping either
  // way.
  SetEnabled(false);
  for (auto &ingredient : _allIngridients)
    if (engine::SceneObject *o = ingredient.Get())
      o->SetActive(false);
  // Later wraps run with no lesson showing and leave the arrow alone.
  if (_lesson.lessonIsPlay())
    _lesson.End(_arrowCanvas.Get());
}

void ShavermOpen::ShowLesson() {
  _lesson.Show(_arrowCanvas.Get(), outline.Get());
}

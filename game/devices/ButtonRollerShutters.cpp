#include "game/devices/ButtonRollerShutters.h"

#include "engine/core/Log.h"
#include "engine/core/TweenTransform.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioManager.h"

using namespace engine;

LO_REGISTER_COMPONENT(ButtonRollerShutters);

void ButtonRollerShutters::Fields(FieldVisitor& v) {
  InterectableItem::Fields(v);
  v("_shutter", _shutter);
  v("_shutterPositionWhenCloseWindow", _shutterPositionWhenCloseWindow);
  v("_shutterStartPosition", _shutterStartPosition);
  v("_arrowCanvas", _arrowCanvas);
}

bool ButtonRollerShutters::windowClosed() const {
  Transform* s = _shutter.Get();
  return s && s->gameObject().activeSelf();
}

void ButtonRollerShutters::ShowLesson() { _lesson.Show(_arrowCanvas.Get(), outline.Get()); }

void ButtonRollerShutters::OnInteract() {
  if (!isPlayerLooking) return;
  InterectableItem::OnInteract();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(SHUTTER_SOUND);
  Transform* shutter = _shutter.Get();
  if (!shutter) {
    Log::Error("ButtonRollerShutters", "on \"" + gameObject().name + "\": no _shutter to roll");
  } else {
    Vec3 p = shutter->position();
    _roll.Kill();
    if (shutter->gameObject().activeSelf()) {
      _roll = DoMove(*shutter, {p.x, _shutterStartPosition, p.z}, ROLL_TIME)
                  .SetEase(EaseType::Linear)
                  .OnComplete([shutter = Ref<Transform>(shutter)] {
                    if (shutter) shutter->gameObject().SetActive(false);
                  });
    } else {
      shutter->gameObject().SetActive(true);
      _roll = DoMove(*shutter, {p.x, _shutterPositionWhenCloseWindow, p.z}, ROLL_TIME).SetEase(EaseType::Linear);
      ShutterCloseHandler.Raise();
    }
  }
  if (_lesson.lessonIsPlay()) _lesson.End(_arrowCanvas.Get());
}

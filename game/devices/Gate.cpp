/*
 * Trigger events show the hint when the player enters and hide it when the player leaves, in both
 * cases only while the gate is shut. Other colliders are ignored, and an unset hint is skipped.
 */
#include "game/devices/Gate.h"

#include "engine/data/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/ui/HideShow.h"

using namespace engine;

LO_REGISTER_COMPONENT(Gate);

namespace {
bool CarriesPlayer(Collider& other) { return other.gameObject().GetComponent<FirstPersonCharacter>() != nullptr; }
}  // namespace

void Gate::Fields(FieldVisitor& v) { v("_timeToEndGame", _timeToEndGame); }

bool Gate::isShut() const {
  Vec3 e = transform().localEulerAngles();
  // Comparing the squared length with 1e-10 means the angles' length must be under 0.00001.
  return Dot(e, e) < 1e-10f;
}

void Gate::OnTriggerEnter(Collider& other) {
  if (!CarriesPlayer(other) || !isShut()) return;
  if (HideShow* hint = _timeToEndGame.Get()) hint->Show();
}

void Gate::OnTriggerExit(Collider& other) {
  if (!CarriesPlayer(other) || !isShut()) return;
  if (HideShow* hint = _timeToEndGame.Get(); hint && hint->isShow()) hint->Hide();
}

/*
 * Turns changes of the enabled flag into activation calls on the owning object, and passes
 * sequences to the engine together with their component.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return _owner->transform(); }
const std::string& Component::name() const { return _owner->name; }

// The owner is tested before it is used, so a component without one reports false.
bool Component::isActiveAndEnabled() const {
  return _enabled && _owner && !_destroyRequested && _owner->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  // The new flag is already stored; while the object is inactive or suspended, nothing more
  // happens here.
  if (!_owner || _owner->_suspendActivation || !_owner->activeInHierarchy()) return;
  if (value)
    _owner->ActivateComponent(this);
  else
    _owner->DeactivateComponent(this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  return Engine::Get().StartSequence(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle& handle) { Engine::Get().StopSequence(handle); }

void Component::StopAllSequences() { Engine::Get().StopSequencesOf(this); }

}  // namespace engine

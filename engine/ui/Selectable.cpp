/*
 * Tracks press and hover for a control and tints its graphic to match. Press, release and the
 * setters change state and then call UpdateTint, which picks the colour; LateUpdate repeats that
 * every frame. IsInteractable decides whether a press counts, using the canvas groups cached by
 * GroupsAbove.
 */
#include "engine/ui/Selectable.h"

#include "engine/data/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::Fields(FieldVisitor& v) {
  v("interactable", _interactable);
  v("targetGraphic", _targetGraphic);
  v("pressedColor", _pressedColor);
  v("disabledColor", _disabledColor);
}

void Selectable::Awake() {
  if (!_targetGraphic) _targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() { UpdateTint(); }

void Selectable::OnDisable() {
  // Cleared so that a control disabled in mid-press does not look pressed when it is enabled
  // again.
  _pressed = false;
  _pointerInside = false;
  if (Graphic* g = _targetGraphic.Get()) g->SetTint({1, 1, 1, 1});
}

// Canvas groups above may change at any time; the look follows once a frame.
void Selectable::LateUpdate() { UpdateTint(); }

void Selectable::SetInteractable(bool v) {
  _interactable = v;
  UpdateTint();
}

bool Selectable::IsInteractable() const {
  return _interactable && isActiveAndEnabled() && CanvasGroup::Of(GroupsAbove()).interactable;
}

const std::vector<CanvasGroup*>& Selectable::GroupsAbove() const {
  const uint64_t hierarchy = SceneObject::HierarchyVersion(), groups = CanvasGroup::Version();
  if (hierarchy != _groupsHierarchy || groups != _groupsVersion) {
    CanvasGroup::Collect(gameObject(), _groups);
    _groupsHierarchy = hierarchy;
    _groupsVersion = groups;
  }
  return _groups;
}

Graphic* Selectable::targetGraphic() const { return _targetGraphic.Get(); }

void Selectable::SetTargetGraphic(Graphic* g) {
  // The old graphic would otherwise keep its last pressed or disabled tint. Passing null makes an
  // active control fall back to the graphic on its own object, through UpdateTint.
  if (Graphic* old = _targetGraphic.Get()) old->SetTint({1, 1, 1, 1});
  _targetGraphic = g;
  UpdateTint();
}

void Selectable::UpdateTint() {
  // A graphic added after the control (in code) is picked up here.
  if (!_targetGraphic && isActiveAndEnabled()) _targetGraphic = gameObject().GetComponent<Graphic>();
  Graphic* g = _targetGraphic.Get();
  if (!g) return;
  // Disabled wins over pressed, but _pressed is kept: a control made interactable again before the
  // release shows the pressed colour once more.
  if (!IsInteractable())
    g->SetTint(_disabledColor);
  else if (_pressed)
    g->SetTint(_pressedColor);
  else
    g->SetTint({1, 1, 1, 1});
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  _pressed = true;
  UpdateTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  // Not gated by IsInteractable, or a control disabled while held would stay pressed.
  _pressed = false;
  UpdateTint();
}

void Selectable::OnPointerEnter(const PointerEventData&) { _pointerInside = true; }

void Selectable::OnPointerExit(const PointerEventData&) { _pointerInside = false; }

}  // namespace engine

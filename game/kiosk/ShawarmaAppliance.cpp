/*
 * Gives the refill point an on/off state by reusing its IsEnable: ApplyState copies the flag to
 * the glow and the spit, and the look and the use pass only while it is set.
 */
#include "game/kiosk/ShawarmaAppliance.h"

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "game/ui/Rotate.h"

LO_REGISTER_COMPONENT(ShawarmaAppliance);

void ShawarmaAppliance::Fields(engine::FieldVisitor &v) {
  ReplenishmentIngredients::Fields(v);
  v("Light", Light);
  v("_meat", _meat);
  v("_arrowCanvas", _arrowCanvas);
}

void ShawarmaAppliance::SetParts(engine::SceneObject *glow, Rotate *meat,
                                 engine::Transform *arrow) {
  Light = glow;
  _meat = meat;
  _arrowCanvas = arrow;
}

void ShawarmaAppliance::Start() { ApplyState(); }

void ShawarmaAppliance::ApplyState() {
  if (engine::SceneObject *glow = Light.Get())
    glow->SetActive(IsEnable);
  if (Rotate *meat = _meat.Get())
    meat->SetEnabled(IsEnable);
}

// This overload without an argument toggles the grill; the inherited one, called with a bool,
// switches the component itself.
void ShawarmaAppliance::SetEnabled() {
  IsEnable = !IsEnable;
  ApplyState();
}

void ShawarmaAppliance::OnLookEnter() {
  if (IsEnable)
    ReplenishmentIngredients::OnLookEnter();
}

void ShawarmaAppliance::OnInteract() {
  // Tested here as well as in the base, because a refused use must not end the lesson below.
  if (!IsEnable || !isPlayerLooking)
    return;
  ReplenishmentIngredients::OnInteract();
  if (_lesson.lessonIsPlay())
    _lesson.End(_arrowCanvas.Get());
}

void ShawarmaAppliance::ShowLesson() {
  _lesson.Show(_arrowCanvas.Get(), outline.Get());
}

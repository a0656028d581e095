/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle. The
 * setters and the pointer path all end in Set, which clamps, stores, updates the visuals and only
 * then raises the event, so listeners see the finished state.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LO_REGISTER_COMPONENT(Slider);

void Slider::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("minValue", _minValue);
  v("maxValue", _maxValue);
  v("wholeNumbers", _wholeNumbers);
  v("value", _value);
  v("fillRect", _fillRect);
  v("handleRect", _handleRect);
}

void Slider::Awake() {
  Selectable::Awake();
  // Stored directly, so correcting a loaded value raises no event.
  _value = ClampValue(_value);
  UpdateVisuals();
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

float Slider::ClampValue(float v) const {
  // The limits may be reversed, and std::clamp needs them in order. With min 10 and max 0, value
  // 7.5 normalizes to 0.25.
  float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
  v = std::clamp(v, lo, hi);
  if (_wholeNumbers) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = ClampValue(v);
  if (v == _value) {
    // Needed even for an unchanged value, since a limit may have moved: 5 in 0 to 10 sits at 0.5,
    // but at 0.25 once the maximum is 20.
    UpdateVisuals();
    return;
  }
  _value = v;
  UpdateVisuals();
  if (notify) onValueChanged.Raise(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (_maxValue == _minValue) return 0;
  return Clamp01((_value - _minValue) / (_maxValue - _minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(_minValue, _maxValue, Clamp01(n))); }

void Slider::SetMinValue(float v) {
  _minValue = v;
  Set(_value, true);
}
void Slider::SetMaxValue(float v) {
  _maxValue = v;
  Set(_value, true);
}
void Slider::SetWholeNumbers(bool w) {
  _wholeNumbers = w;
  Set(_value, true);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (RectTransform* f = _fillRect.Get()) {
    f->SetAnchorMin({0, f->anchorMin().y});
    f->SetAnchorMax({n, f->anchorMax().y});
  }
  if (RectTransform* h = _handleRect.Get()) {
    h->SetAnchorMin({n, h->anchorMin().y});
    h->SetAnchorMax({n, h->anchorMax().y});
  }
}

void Slider::UpdateFromPointer(Vec2 screenPos) {
  RectTransform* area = nullptr;
  // Anchors are fractions of the parent's rectangle, so the pointer is measured against that same
  // rectangle.
  if (RectTransform* f = _fillRect.Get()) area = dynamic_cast<RectTransform*>(f->parent());
  if (!area)
    if (RectTransform* h = _handleRect.Get()) area = dynamic_cast<RectTransform*>(h->parent());
  if (!area) area = dynamic_cast<RectTransform*>(&transform());
  if (!area) return;
  UiRect r = area->rect();
  if (r.width <= 0) return;
  Vec2 local = area->ScreenToLocal(screenPos);
  // r.x is the left edge seen from the pivot. With width 200 and r.x = -100, a pointer at -50
  // gives 0.25.
  SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (_pressed) UpdateFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  // Checked again because the control can be disabled during a drag.
  if (_pressed && IsInteractable()) UpdateFromPointer(e.position);
}

}  // namespace engine

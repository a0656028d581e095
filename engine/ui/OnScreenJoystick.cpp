/*
 * Turns one pressing pointer into a two-axis stick value and moves a handle to match. Press and
 * drag both go through Follow, which has Offset convert the screen point to fractions of the
 * base's radius, then runs Shape twice, for the value and for the handle. Release zeroes the value
 * at once, and Update eases the handle home over later frames, standing aside while _touched is
 * set.
 */
#include "engine/ui/OnScreenJoystick.h"

#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LO_REGISTER_COMPONENT(OnScreenJoystick);

void OnScreenJoystick::Fields(FieldVisitor& v) {
  v("_handle", _handle);
  v("_handleRange", _handleRange);
  v("_deadZone", _deadZone);
  v("_axisOptions", _axisOptions);
  v("_snapX", _snapX);
  v("_snapY", _snapY);
  v("_returnSpeed", _returnSpeed);
  if (v.reading()) _deadZone = Clamp01(_deadZone);
}

Vec2 OnScreenJoystick::Shape(Vec2 offset, float deadZone, AxisOptions axes, bool snapX, bool snapY) {
  // The blocked axis goes before the length is measured, so straying along it costs nothing: (0.6,
  // 3) on Horizontal stays 0.6 instead of shrinking to about 0.2.
  if (axes == AxisOptions::Horizontal) offset.y = 0;
  if (axes == AxisOptions::Vertical) offset.x = 0;
  float len = offset.Length();
  if (len > 1) offset = offset / len, len = 1;
  if (len <= deadZone || len == 0) return {};
  if (snapX || snapY) {
    // The nearest of the eight directions decides each snapped axis.
    float sector = std::round(std::atan2(offset.y, offset.x) / (PI / 4));
    float a = sector * (PI / 4);
    // Cosines at multiples of 45 degrees are near 0, 0.71 or 1 in size, so 0.5 separates them
    // despite rounding. Offset (0.5, 0.2) lies at 22 degrees, sector 0, and snaps to (1, 0); (0.5,
    // 0.3) at 31 degrees is sector 1 and gives (1, 1).
    auto unit = [](float c) { return std::fabs(c) < 0.5f ? 0.0f : (c > 0 ? 1.0f : -1.0f); };
    if (snapX) offset.x = unit(std::cos(a));
    if (snapY) offset.y = unit(std::sin(a));
  }
  return offset;
}

Vec2 OnScreenJoystick::Offset(Vec2 screenPos, float& radius) const {
  radius = 0;
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return {};
  UiRect r = rt->rect();
  radius = std::min(r.width, r.height) * 0.5f;
  if (radius <= 0) return {};
  // The local origin is the pivot, which need not be the centre, hence the subtraction.
  return (rt->ScreenToLocal(screenPos) - r.center()) / radius;
}

void OnScreenJoystick::Follow(Vec2 screenPos) {
  float radius = 0;
  Vec2 offset = Offset(screenPos, radius);
  if (radius <= 0) return;
  _input = Shape(offset, _deadZone, _axisOptions, _snapX, _snapY);
  if (RectTransform* h = _handle.Get()) {
    // The handle shows the finger itself (on the allowed axes, up to the rim),
    // not the snapped value.
    Vec2 shown = Shape(offset, 0, _axisOptions, false, false);
    h->SetAnchoredPosition(shown * (radius * _handleRange));
  }
}

void OnScreenJoystick::OnPointerDown(const PointerEventData& e) {
  if (_touched) return;
  _touched = true;
  _pointerId = e.pointerId;
  Follow(e.position);
}

void OnScreenJoystick::OnDrag(const PointerEventData& e) {
  if (!_touched || e.pointerId != _pointerId) return;
  Follow(e.position);
}

void OnScreenJoystick::OnPointerUp(const PointerEventData& e) {
  if (!_touched || e.pointerId != _pointerId) return;
  Release();
}

void OnScreenJoystick::Release() {
  _touched = false;
  _input = {};
}

void OnScreenJoystick::OnDisable() {
  Release();
  if (RectTransform* h = _handle.Get()) h->SetAnchoredPosition({});
}

void OnScreenJoystick::Update() {
  if (_touched) return;
  RectTransform* h = _handle.Get();
  if (!h) return;
  Vec2 p = h->anchoredPosition();
  if (p.x == 0 && p.y == 0) return;
  // Unscaled: the stick is part of the screen, which works while the game is paused.
  p = p * std::exp(-_returnSpeed * Time::unscaledDeltaTime());
  // Exponential decay never reaches zero by itself; the cut at half a unit does, and lets the test
  // above end the motion.
  h->SetAnchoredPosition(p.Length() < 0.5f ? Vec2{} : p);
}

}  // namespace engine

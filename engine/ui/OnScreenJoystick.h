#pragma once
// The on-screen stick: a round base (this element) with a handle (a child
// element anchored at the base's centre). A finger pressed on the base drags
// the handle, which follows it up to the rim; the stick's value is where the
// finger is, as a fraction of the base's radius, x to the right and y up, each
// in -1 to 1. Values inside the dead zone read as zero; axis snapping turns
// each axis into -1, 0 or 1 by the nearest of the eight directions. The stick
// is touched from the pointer going down on it until that pointer goes up
// (wherever it is then); on release the value drops to zero at once and the
// handle springs back to the centre.
//
// Only the finger that pressed it drives the stick; others are ignored until it lets go.
#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class RectTransform;

class OnScreenJoystick : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
  LO_COMPONENT(OnScreenJoystick)
 public:
  enum class AxisOptions { Both, Horizontal, Vertical };

  void Fields(FieldVisitor& v) override;
  void Update() override;
  // Each time it stops being active: a held stick lets go.
  void OnDisable() override;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

  float Horizontal() const { return _input.x; }
  float Vertical() const { return _input.y; }
  Vec2 Direction() const { return _input; }
  bool IsTouched() const { return _touched; }

  float deadZone() const { return _deadZone; }
  void SetDeadZone(float v) { _deadZone = Clamp01(v); }
  AxisOptions axisOptions() const { return _axisOptions; }
  void SetAxisOptions(AxisOptions a) { _axisOptions = a; }
  void SetSnap(bool snapX, bool snapY) {
    _snapX = snapX;
    _snapY = snapY;
  }
  RectTransform* handle() const { return _handle.Get(); }

  // The stick's value for a finger at `offset` (fractions of the radius from
  // the centre): clamped to the rim, limited to the allowed axes, zero inside
  // the dead zone, then snapped per axis.
  static Vec2 Shape(Vec2 offset, float deadZone, AxisOptions axes, bool snapX, bool snapY);

 private:
  // Finger position as a fraction of the radius from the centre, and the
  // base's radius in its own units (0 without a RectTransform).
  Vec2 Offset(Vec2 screenPos, float& radius) const;
  void Follow(Vec2 screenPos);
  void Release();

  Ref<RectTransform> _handle;
  float _handleRange = 1;  // how far the handle travels, in radii
  float _deadZone = 0.1f;
  AxisOptions _axisOptions = AxisOptions::Both;
  bool _snapX = false;
  bool _snapY = false;
  float _returnSpeed = 18;  // 1/s: how fast the released handle settles at the centre

  Vec2 _input;
  bool _touched = false;
  int _pointerId = 0;
};

}  // namespace engine

LO_ENUM_NAMES(engine::OnScreenJoystick::AxisOptions, "Both", "Horizontal", "Vertical");

#pragma once
// A horizontal slider from minValue (left) to maxValue (right). Pressing or
// dragging sets the value from the pointer's place along the fill area (the
// fill rect's parent, else the handle rect's parent, else the slider itself).
// The fill rect is stretched from the left up to the value; the handle rect's
// anchors sit at the value.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
  LO_COMPONENT(Slider)
 public:
  Event<float> onValueChanged;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;

  float value() const { return _value; }
  // Clamps (and rounds, with wholeNumbers); raises onValueChanged if it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  float minValue() const { return _minValue; }
  void SetMinValue(float v);
  float maxValue() const { return _maxValue; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return _wholeNumbers; }
  void SetWholeNumbers(bool w);
  RectTransform* fillRect() const { return _fillRect.Get(); }
  RectTransform* handleRect() const { return _handleRect.Get(); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateFromPointer(Vec2 screenPos);
  float _minValue = 0;
  float _maxValue = 1;
  bool _wholeNumbers = false;
  float _value = 0;
  Ref<RectTransform> _fillRect;
  Ref<RectTransform> _handleRect;
};

}  // namespace engine

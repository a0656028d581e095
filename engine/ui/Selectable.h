#pragma once
// Base of the controls the pointer works (buttons, sliders). Tracks press and
// hover, and shows the pressed and disabled looks by tinting its target graphic
// (the graphic on the same object unless set). A control works only when it is
// interactable and every canvas group above it is too; otherwise it ignores
// the pointer but still catches it.
//
// Subclasses that extend the standard handling (game buttons with their own
// press and release events) override the handlers and call these first.
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class CanvasGroup;
class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  bool interactable() const { return _interactable; }
  void SetInteractable(bool v);
  // Interactable here and in every canvas group above, and active.
  bool IsInteractable() const;
  bool isPressed() const { return _pressed; }
  bool isPointerInside() const { return _pointerInside; }
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;

 protected:
  void UpdateTint();
  bool _interactable = true;
  Ref<Graphic> _targetGraphic;
  Color _pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  bool _pressed = false;
  bool _pointerInside = false;

 private:
  // The canvas groups above, found again only when the hierarchy or the groups
  // change: the look is brought up to date every frame.
  const std::vector<CanvasGroup*>& GroupsAbove() const;
  mutable std::vector<CanvasGroup*> _groups;
  mutable uint64_t _groupsHierarchy = 0, _groupsVersion = 0;
};

}  // namespace engine

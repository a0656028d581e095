#pragma once
// Fades and locks a whole branch of the interface at once. Groups nest: alphas
// multiply, and interactable / blocksRaycasts hold only if every group above
// allows them.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class CanvasGroup : public Component {
  LO_COMPONENT(CanvasGroup)
 public:
  CanvasGroup();
  ~CanvasGroup() override;
  void Fields(FieldVisitor& v) override;

  float alpha() const { return _alpha; }
  void SetAlpha(float a) { _alpha = Clamp01(a); }
  // False: buttons and sliders below ignore the pointer (they still catch it).
  bool interactable() const { return _interactable; }
  void SetInteractable(bool v) { _interactable = v; }
  // False: the pointer passes through everything below, as if it were not there.
  bool blocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool v) { _blocksRaycasts = v; }
  // The on-screen touch controls: gone (invisible, passed through) while a game
  // controller is in use, back at the first touch. The touch that brings them
  // back already presses what it lands on.
  bool hideWhileGamepadInUse() const { return _hideWhileGamepadInUse; }
  void SetHideWhileGamepadInUse(bool v) { _hideWhileGamepadInUse = v; }
  bool hiddenForGamepad() const;

  // The combined state of every enabled group on the object and above it.
  struct Effective {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Effective For(const SceneObject& obj);
  // The same in two steps, for a caller that asks every frame: the groups on
  // the object and above it, nearest first, kept while the hierarchy and
  // Version() stay; then their combined state, read fresh each time.
  static void Collect(const SceneObject& obj, std::vector<CanvasGroup*>& out);
  static Effective Of(const std::vector<CanvasGroup*>& groups);
  // Moves when a group is made or freed (the hierarchy version covers the rest).
  static uint64_t Version() { return s_version; }

 private:
  float _alpha = 1;
  bool _interactable = true;
  bool _blocksRaycasts = true;
  bool _hideWhileGamepadInUse = false;
  void ApplyTo(Effective& e) const;
  static inline uint64_t s_version = 1;
};

}  // namespace engine

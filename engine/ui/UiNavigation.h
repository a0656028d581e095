#pragma once
// Working the interface with a game controller. Windows with buttons register
// here while they show; while the pad is in use and a window is up, the d-pad
// or the left stick moves a focus highlight among the buttons of the shown
// windows that can be reached (on screen, interactable, not covered: a modal
// window's backdrop leaves only its own; two answer buttons registered one
// by one are both reachable), A presses
// the focused one as a finger would (down, up, click) and B presses the
// window's close button if it has one (an element named "Close" or
// "CloseButton"). A horizontal push on a focused slider moves the slider.
// Pad buttons taken by the interface are not seen by the game until released.
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRect.h"

namespace engine {

class SceneObject;
class Selectable;
class UiSystem;

class UiNavigation {
 public:
  // The pointer id pad presses carry in their event data.
  static constexpr int GAMEPAD_POINTER_ID = -2;
  // A stick held over a direction repeats the step after these delays.
  static constexpr float REPEAT_FIRST = 0.4f;
  static constexpr float REPEAT_NEXT = 0.15f;
  static constexpr float STICK_STEP = 0.5f;  // stick length that counts as a push

  // The candidate nearest in `direction` (a unit vector, y up) from `from`:
  // only those lying ahead of it count, and a small sideways offset costs more
  // than distance ahead (so the next button in a row wins over one diagonally
  // nearer). -1 when nothing lies that way.
  static int PickNext(const std::vector<Vec2>& centres, Vec2 from, Vec2 direction, int skip = -1);
  // Where the focus starts: the top-most, then left-most candidate; -1 if none.
  static int PickFirst(const std::vector<Vec2>& centres);

  // A window's root, from when it shows until it goes (in any order; a
  // destroyed one drops out by itself).
  void PushWindow(SceneObject& root);
  void RemoveWindow(SceneObject& root);
  // The last window shown that is still active, or null.
  SceneObject* topWindow();

  // A pad in use and a window to work: the game leaves the pad to the interface.
  bool active() const { return _active; }
  // The pad button was pressed for the interface; the game ignores it until it is let go.
  bool Consumed(GamepadButton b) const { return _consumed[static_cast<size_t>(b)]; }
  SceneObject* focus() const { return _focus.Get(); }
  UiRect focusRect() const { return _focusRect; }

  // Once a frame after the pointers (UiSystem::PreUpdate).
  void Update(UiSystem& ui, Input& in, float unscaledDeltaTime);
  // The focus highlight, drawn over everything; its frame is as thick on a
  // big screen as on a small one (screenHeight in pixels).
  void AppendHighlight(UiDrawList& list, float screenHeight) const;

 private:
  struct Candidate {
    Selectable* selectable;
    UiRect rect;
  };
  // The reachable controls of every shown window, the top window's first.
  std::vector<Candidate> Candidates(UiSystem& ui);
  void Move(const std::vector<Candidate>& list, int current, Vec2 direction);
  void Press(SceneObject* target);
  void Release(bool click);

  std::vector<Ref<SceneObject>> _windows;
  Ref<SceneObject> _focus;
  Ref<SceneObject> _pressed;
  UiRect _focusRect;
  bool _active = false;
  Vec2 _heldDirection;
  float _repeatIn = 0;
  std::array<bool, static_cast<size_t>(GamepadButton::Count)> _consumed{};
};

}  // namespace engine

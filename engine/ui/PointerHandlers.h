#pragma once
// What a component implements to hear the pointer (a finger, or the mouse on
// desktop). The interface system finds the top-most raycast target under the
// pointer and sends each kind of event to the nearest object, from the target
// up through its parents, that has a component handling that kind; every
// handling component on that object gets it.
//   enter/exit  the pointer comes over / leaves an element (a finger only while
//               it touches the screen; lifting it is an exit)
//   down        pressed over it; up goes back to the same object on release,
//               wherever the pointer is then
//   click       released over the same object that took the press
//   drag        the pointer moved while pressed, sent to the object that was
//               under it at the press
#include "engine/core/Math.h"

namespace engine {

constexpr int MOUSE_POINTER_ID = -1;

struct PointerEventData {
  int pointerId = 0;  // the finger id, or MOUSE_POINTER_ID
  Vec2 position;      // screen pixels, bottom-left origin
  Vec2 delta;         // movement since the last frame
  Vec2 pressPosition;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};

}  // namespace engine

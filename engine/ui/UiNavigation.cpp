/*
 * Lets a gamepad drive the interface by keeping a focus on one control of the open windows and
 * sending it pointer events. Each Update() gathers the reachable controls, finds the focus among
 * them again, steps it in the pushed direction and then handles A and B. The focus and the pressed
 * object are held as Refs because handlers may destroy them between frames. _focusRect is what
 * events and the highlight are placed from, so it has to follow the focus. AppendHighlight() draws
 * from the state the last Update() left.
 */
#include "engine/ui/UiNavigation.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEventSend.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

constexpr float SIDEWAYS_COST = 2.0f;
constexpr float AHEAD_MIN = 1.0f;  // pixels: a button level with the focus is not "ahead"

bool InSubtree(const SceneObject* o, const SceneObject& root) {
  for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

// Visits o and everything below it, skipping an inactive or dying object with its whole branch.
// Disabled components are still passed on, so f has to test for them.
template <class F>
void ForEachSelectable(SceneObject& o, F&& f) {
  if (!o.activeSelf() || o.IsDestroyRequested()) return;
  for (auto& c : o.components())
    if (auto* s = dynamic_cast<Selectable*>(c.get())) f(*s);
  for (Transform* child : o.transform().children()) ForEachSelectable(child->gameObject(), f);
}

PointerEventData PadEvent(Vec2 at) {
  PointerEventData e;
  e.pointerId = UiNavigation::GAMEPAD_POINTER_ID;
  e.position = at;
  e.pressPosition = at;
  return e;
}

bool IsCloseButton(const SceneObject& o) { return o.name == "Close" || o.name == "CloseButton"; }

}  // namespace

// Returns the index of the best centre in direction dir, or -1 if none qualifies. The distances
// are in pixels only if dir has length 1, as the directions built in Update() do.
int UiNavigation::PickNext(const std::vector<Vec2>& centres, Vec2 from, Vec2 dir, int skip) {
  int best = -1;
  float bestScore = 0;
  for (int i = 0; i < static_cast<int>(centres.size()); ++i) {
    if (i == skip) continue;
    Vec2 v = centres[i] - from;
    float ahead = v.x * dir.x + v.y * dir.y;
    if (ahead < AHEAD_MIN) continue;
    float sideways = std::fabs(v.x * dir.y - v.y * dir.x);
    // Outside the 45-degree cone a button belongs to another direction.
    if (sideways > ahead * 2.5f) continue;
    // The lowest score wins: a button 100 ahead and 10 aside scores 120 and beats one straight
    // ahead at 130. On a tie the earlier one stays.
    float score = ahead + sideways * SIDEWAYS_COST;
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

int UiNavigation::PickFirst(const std::vector<Vec2>& centres) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(centres.size()); ++i) {
    if (best < 0) {
      best = i;
      continue;
    }
    const Vec2 a = centres[i], b = centres[best];
    // Rows within a few pixels count as one row.
    if (a.y > b.y + 4 || (std::fabs(a.y - b.y) <= 4 && a.x < b.x)) best = i;
  }
  return best;
}

void UiNavigation::PushWindow(SceneObject& root) {
  // Pushing a window again moves it to the top instead of listing it twice.
  RemoveWindow(root);
  _windows.emplace_back(&root);
}

void UiNavigation::RemoveWindow(SceneObject& root) {
  std::erase_if(_windows, [&](const Ref<SceneObject>& w) { return w.Get() == &root || !w.Get(); });
}

// Forgets windows that are gone or about to go, then returns the active one pushed last. Hidden
// windows stay listed and count again once they are shown.
SceneObject* UiNavigation::topWindow() {
  std::erase_if(_windows, [](const Ref<SceneObject>& w) { return !w.Get() || w->IsDestroyRequested(); });
  for (auto it = _windows.rbegin(); it != _windows.rend(); ++it)
    if ((*it)->activeInHierarchy()) return it->Get();
  return nullptr;
}

// Collects from the top window downwards, an order Update() relies on to find the top window's
// close button first.
std::vector<UiNavigation::Candidate> UiNavigation::Candidates(UiSystem& ui) {
  std::vector<Candidate> out;
  std::vector<const Selectable*> seen;
  for (auto it = _windows.rbegin(); it != _windows.rend(); ++it) {
    SceneObject* window = it->Get();
    if (!window || window->IsDestroyRequested() || !window->activeInHierarchy()) continue;
    ForEachSelectable(*window, [&](Selectable& s) {
      // A window can lie inside another listed window, whose walk would then reach the same
      // controls again.
      if (std::find(seen.begin(), seen.end(), &s) != seen.end()) return;
      seen.push_back(&s);
      if (!s.isActiveAndEnabled() || !s.IsInteractable()) return;
      auto* rt = dynamic_cast<RectTransform*>(&s.gameObject().transform());
      if (!rt) return;
      if (CanvasGroup::For(s.gameObject()).alpha <= 0.01f) return;
      UiRect r = rt->screenRect();
      if (r.width <= 0 || r.height <= 0) return;
      // Only what a finger could press: the top element at its centre is this control (or inside it).
      Graphic* hit = ui.Raycast(r.center());
      if (!hit || !InSubtree(&hit->gameObject(), s.gameObject())) return;
      out.push_back({&s, r});
    });
  }
  return out;
}

void UiNavigation::Move(const std::vector<Candidate>& list, int current, Vec2 dir) {
  if (current >= 0) {
    // Left and right change a slider's value and keep the focus there; only up and down leave it.
    // A slider from 0 to 1 without whole numbers moves by 0.05 a step.
    if (auto* slider = dynamic_cast<Slider*>(list[current].selectable); slider && dir.y == 0) {
      float step = slider->wholeNumbers() ? 1.0f : (slider->maxValue() - slider->minValue()) / 20.0f;
      slider->SetValue(slider->value() + (dir.x > 0 ? step : -step));
      return;
    }
  }
  std::vector<Vec2> centres;
  for (auto& c : list) centres.push_back(c.rect.center());
  int next = -1;
  if (current < 0) {
    // The focus starts on the window's first real choice; its close button is B's.
    std::vector<Vec2> choices;
    std::vector<int> index;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
      if (!IsCloseButton(list[i].selectable->gameObject())) {
        choices.push_back(centres[i]);
        index.push_back(i);
      }
    int first = PickFirst(choices);
    // PickFirst() answers with a position in choices, which index maps back to list. If close
    // buttons are all there is, one of them takes the focus.
    next = first >= 0 ? index[first] : PickFirst(centres);
  } else {
    next = PickNext(centres, centres[current], dir, current);
  }
  if (next >= 0) {
    _focus = &list[next].selectable->gameObject();
    _focusRect = list[next].rect;
  }
}

void UiNavigation::Press(SceneObject* target) {
  using namespace ui_detail;
  SceneObject* down = FindHandler<IPointerDownHandler>(target);
  SceneObject* click = FindHandler<IPointerClickHandler>(target);
  // Falls back to the click handler, so a control that handles only clicks still gives Release()
  // something to finish.
  _pressed = down ? down : click;
  if (down) {
    PointerEventData e = PadEvent(_focusRect.center());
    Send<IPointerDownHandler>(down, [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
  }
}

void UiNavigation::Release(bool click) {
  using namespace ui_detail;
  SceneObject* pressed = _pressed.Get();
  // Cleared before the handlers run, so one that leads back here finds no press to end a second
  // time.
  _pressed.Reset();
  if (!pressed) return;
  PointerEventData e = PadEvent(_focusRect.center());
  Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
  // The click is sent only if the focus still leads to the pressed object; if it moved on while A
  // was held, the control gets just the up event.
  if (click && FindHandler<IPointerClickHandler>(_focus.Get()) == pressed)
    Send<IPointerClickHandler>(pressed, [&](IPointerClickHandler* h) { h->OnPointerClick(e); });
}

void UiNavigation::Update(UiSystem& ui, Input& in, float dt) {
  // The mark lasts until the button is up, so one press counts as taken for its whole length.
  for (size_t i = 0; i < _consumed.size(); ++i)
    if (!in.GetGamepadButton(static_cast<GamepadButton>(i))) _consumed[i] = false;

  _active = in.gamepadInUse() && topWindow() != nullptr;
  if (!_active) {
    // A press cut short, by the pad falling out of use or the last window closing, ends without a
    // click.
    if (_pressed) Release(false);
    _focus.Reset();
    _heldDirection = {};
    return;
  }
  std::vector<Candidate> list = Candidates(ui);
  int current = -1;
  for (int i = 0; i < static_cast<int>(list.size()); ++i)
    if (&list[i].selectable->gameObject() == _focus.Get()) current = i;
  bool placed = false;  // the focus appeared this frame: this push only shows it
  // Either there was no focus yet, or its control has gone, been disabled or been covered.
  if (current < 0) {
    _focus.Reset();
    if (!list.empty()) Move(list, -1, {});
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
      if (&list[i].selectable->gameObject() == _focus.Get()) current = i;
    placed = current >= 0;
  } else {
    _focusRect = list[current].rect;  // it may move (a tween, a resize)
  }

  auto take = [&](GamepadButton b) {
    if (!in.GetGamepadButtonDown(b)) return false;
    _consumed[static_cast<size_t>(b)] = true;
    return true;
  };

  // Direction: a d-pad press steps at once, a stick push steps and then repeats.
  Vec2 dir;
  if (in.GetGamepadButton(GamepadButton::DPadUp)) dir = {0, 1};
  else if (in.GetGamepadButton(GamepadButton::DPadDown)) dir = {0, -1};
  else if (in.GetGamepadButton(GamepadButton::DPadLeft)) dir = {-1, 0};
  else if (in.GetGamepadButton(GamepadButton::DPadRight)) dir = {1, 0};
  else {
    // The stronger axis decides, and an exact diagonal counts as vertical.
    Vec2 s = in.GetGamepadStick(false);
    if (s.Length() >= STICK_STEP)
      dir = std::fabs(s.x) > std::fabs(s.y) ? Vec2{s.x > 0 ? 1.0f : -1.0f, 0} : Vec2{0, s.y > 0 ? 1.0f : -1.0f};
  }
  // Called only to mark the buttons as consumed; the direction was already read from their held
  // state.
  for (GamepadButton b : {GamepadButton::DPadUp, GamepadButton::DPadDown, GamepadButton::DPadLeft,
                          GamepadButton::DPadRight})
    take(b);
  if (dir.x == 0 && dir.y == 0) {
    _heldDirection = {};
  } else if (!(dir == _heldDirection)) {
    _heldDirection = dir;
    // A new direction restarts the longer first wait, even in the frame that only shows the focus,
    // so a held push repeats from there.
    _repeatIn = REPEAT_FIRST;
    if (current >= 0 && !placed) Move(list, current, dir);
  } else if ((_repeatIn -= dt) <= 0) {
    _repeatIn = REPEAT_NEXT;
    if (current >= 0) Move(list, current, dir);
  }

  // Comes after the moves, so A presses the control the focus stands on now.
  if (take(GamepadButton::A) && _focus) Press(_focus.Get());
  if (in.GetGamepadButtonUp(GamepadButton::A) && _pressed) Release(true);
  if (take(GamepadButton::B))
    for (const Candidate& c : list)  // the top window's close button, if it can be reached
      if (IsCloseButton(c.selectable->gameObject())) {
        // The focus has to move first, since Release() clicks only what the focus leads to.
        _focus = &c.selectable->gameObject();
        _focusRect = c.rect;
        Press(_focus.Get());
        Release(true);
        // The click may destroy the window, and list holds plain pointers to its controls, so the
        // loop must not go on.
        break;
      }
}

void UiNavigation::AppendHighlight(UiDrawList& list, float screenHeight) const {
  if (!_active || !_focus) return;
  // At a height of 2160 the scale is 2, giving a gap of 12 and bars 8 thick; small screens stop at
  // 3 and 2.
  const float scale = std::max(0.5f, screenHeight / 1080.0f);
  const float pad = 6 * scale, w = std::max(2.0f, 4 * scale);
  const UiRect r{_focusRect.x - pad, _focusRect.y - pad, _focusRect.width + 2 * pad, _focusRect.height + 2 * pad};
  const Color c{1.0f, 0.82f, 0.35f, 0.95f};
  UiBatch b;
  b.texture = UiSystem::WHITE_TEXTURE;
  auto quad = [&](float x0, float y0, float x1, float y1) {
    UiVertex v[4] = {{{x0, y0}, {0, 0}, c}, {{x1, y0}, {1, 0}, c}, {{x1, y1}, {1, 1}, c}, {{x0, y1}, {0, 1}, c}};
    for (int i : {0, 1, 2, 0, 2, 3}) b.vertices.push_back(v[i]);
  };
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  quad(x0, y0, x1, y0 + w);  // bottom
  quad(x0, y1 - w, x1, y1);  // top
  // The side bars fit between the bottom and top ones, so the slightly transparent corners are not
  // blended twice.
  quad(x0, y0 + w, x0 + w, y1 - w);  // left
  quad(x1 - w, y0 + w, x1, y1 - w);  // right
  // Joining a white batch at the end keeps the draw order, as the frame still comes last.
  if (!list.batches.empty() && list.batches.back().texture == b.texture)
    list.batches.back().vertices.insert(list.batches.back().vertices.end(), b.vertices.begin(), b.vertices.end());
  else
    list.batches.push_back(std::move(b));
}

}  // namespace engine

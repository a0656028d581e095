/*
 * Replays the queued browser events, in order, as calls on engine::Input. Positions go from CSS
 * pixels to drawable pixels with y turned to grow upwards, and browser touch identifiers become
 * small finger ids that last until the finger lifts. SetSizes has to run before Apply, because the
 * scale and height it stores go into each position.
 */
#include "engine/platform/web/WebInput.h"

#include <algorithm>

namespace engine {

Key WebInput::MapCode(const std::string& c) {
  // The offsets rely on Key listing A to Z, Alpha0 to Alpha9 and F1 to F12 consecutively: "KeyC"
  // becomes Key::A + 2.
  if (c.size() == 4 && c.compare(0, 3, "Key") == 0 && c[3] >= 'A' && c[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (c[3] - 'A'));
  if (c.size() == 6 && c.compare(0, 5, "Digit") == 0 && c[5] >= '0' && c[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c[5] - '0'));
  // "F12" gives n = 12, so F1 + 11; "F0", "F13" and "Fn" end as Key::None.
  if (c.size() >= 2 && c.size() <= 3 && c[0] == 'F') {
    int n = 0;
    for (size_t i = 1; i < c.size(); ++i) {
      if (c[i] < '0' || c[i] > '9') return Key::None;
      n = n * 10 + (c[i] - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    return Key::None;
  }
  static const std::map<std::string, Key> named{
      {"Space", Key::Space},           {"Enter", Key::Return},         {"NumpadEnter", Key::Return},
      {"Escape", Key::Escape},         {"Tab", Key::Tab},              {"Backspace", Key::Backspace},
      {"ShiftLeft", Key::LeftShift},   {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftControl},
      {"ControlRight", Key::RightControl}, {"AltLeft", Key::LeftAlt},  {"AltRight", Key::RightAlt},
      {"ArrowUp", Key::UpArrow},       {"ArrowDown", Key::DownArrow},  {"ArrowLeft", Key::LeftArrow},
      {"ArrowRight", Key::RightArrow}, {"Minus", Key::Minus},          {"Equal", Key::Equals},
      {"NumpadSubtract", Key::KeypadMinus}, {"NumpadAdd", Key::KeypadPlus},
  };
  auto it = named.find(c);
  return it == named.end() ? Key::None : it->second;
}

void WebInput::SetSizes(float cssW, float cssH, int drawW, int drawH) {
  // A canvas without size keeps a scale of 1 instead of dividing by zero.
  _sx = cssW > 0 ? static_cast<float>(drawW) / cssW : 1.0f;
  _sy = cssH > 0 ? static_cast<float>(drawH) / cssH : 1.0f;
  _drawH = drawH;
}

Vec2 WebInput::ToPixels(float x, float y) const {
  // With _drawH 1440 and _sy 2, a touch at y = 100 lands at 1440 - 200 = 1240.
  return {x * _sx, static_cast<float>(_drawH) - y * _sy};
}

// Gives -1 for an unknown finger unless create is set. With ids 0 and 2 taken, a new finger gets
// 1.
int WebInput::Slot(long browserId, bool create) {
  auto it = _fingers.find(browserId);
  if (it != _fingers.end()) return it->second;
  if (!create) return -1;
  // The lowest id not in use, as phones number fingers.
  int id = 0;
  while (std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
  _fingers[browserId] = id;
  return id;
}

void WebInput::Apply(const std::vector<WebInputEvent>& events, Input& in) {
  using K = WebInputEvent::Kind;
  for (const WebInputEvent& e : events) {
    Vec2 p = ToPixels(e.x, e.y);
    switch (e.kind) {
      case K::TouchStart:
        in.TouchDown(Slot(e.id, true), p);
        break;
      case K::TouchMove: {
        int id = Slot(e.id, false);
        // A finger forgotten on blur may still move or lift; without a slot it is ignored.
        if (id >= 0) in.TouchMove(id, p);
        break;
      }
      case K::TouchEnd:
      case K::TouchCancel: {
        int id = Slot(e.id, false);
        if (id >= 0) in.TouchUp(id, p, e.kind == K::TouchCancel);
        // Erased only after the lookup above, which frees the id for the next finger.
        _fingers.erase(e.id);
        break;
      }
      case K::MouseDown:
      case K::MouseUp: {
        // The position goes first, so the button changes at the event's own place; movement comes
        // only from MouseMove.
        in.MouseMove(p, {});
        int button = e.id == 0 ? 0 : e.id == 2 ? 1 : e.id == 1 ? 2 : -1;  // browser: 1 is the middle one
        if (button >= 0) in.MouseButton(button, e.kind == K::MouseDown);
        if (_touchScheme && button == 0) {
          if (e.kind == K::MouseDown && !_mouseFinger) {
            in.TouchDown(Slot(kMouseFinger, true), p);
            _mouseFinger = true;
          } else if (e.kind == K::MouseUp && _mouseFinger) {
            in.TouchUp(Slot(kMouseFinger, false), p);
            _fingers.erase(kMouseFinger);
            _mouseFinger = false;
          }
        }
        break;
      }
      case K::MouseMove:
        // Movement is a difference, so y is negated without the canvas height.
        in.MouseMove(p, {e.dx * _sx, -e.dy * _sy});
        if (_mouseFinger) in.TouchMove(Slot(kMouseFinger, false), p);
        break;
      case K::KeyDown:
        if (!e.repeat) in.KeyDown(MapCode(e.code));
        break;
      case K::KeyUp:
        in.KeyUp(MapCode(e.code));
        break;
      case K::Blur:
        in.ReleaseAll();
        _fingers.clear();
        _mouseFinger = false;
        break;
    }
  }
}

}  // namespace engine

/*
 * Keeps a short list of recent sounds and writes it into a fixed set of text slots. Say is the way
 * in: it checks the player's setting and hands the sound to the registered view, whose Show adds a
 * line. Update then ages the lines, turns their directions with the player, removes the old ones
 * and fades the rest. Layout rewrites the slots whenever the list or a text changes.
 */
#include "game/ui/CaptionsView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/data/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/shell/ComfortSettings.h"

LO_REGISTER_COMPONENT(CaptionsView);

using namespace engine;

namespace {
constexpr const char* TAG = "CaptionsView";
}

void CaptionsView::Fields(FieldVisitor& v) {
  v("_lines", _lines);
  v("_duration", _duration);
  v("_fade", _fade);
  // Written as a negated comparison so that NaN is refused too.
  if (v.reading() && !(_duration > 0)) v.context().Fail("_duration must be greater than 0");
  if (v.reading() && !(_fade >= 0 && _fade <= _duration)) v.context().Fail("_fade must be between 0 and _duration");
}

void CaptionsView::Awake() {
  // The extra view stays in the scene but is not the registered one, so Say does not reach it.
  if (!TryRegister(this)) Log::Warning(TAG, "a second captions view; only the first one shows captions");
}

void CaptionsView::OnDestroy() { Unregister(this); }

void CaptionsView::Say(const std::string& soundKey, Vec3 from) {
  if (!ComfortSettings::Get().captions()) return;
  if (CaptionsView* view = Instance()) view->Show(soundKey, from);
}

// Splits the direction to the sound into a part along the facing and a part to its right, then
// takes the angle between them. Facing (0, 0, -1) from the origin, a sound at (3, 0, 0) gives
// forward 0, side 1 and 90 degrees: Right.
CaptionsView::Direction CaptionsView::DirectionOf(Vec3 at, Vec3 facing, Vec3 from) {
  // On the ground plane: a sound above or below still comes from a side.
  Vec2 toSound{from.x - at.x, from.z - at.z};
  Vec2 ahead{facing.x, facing.z};
  // Too close, or looking straight up or down: there is no ground direction, and normalising would
  // divide by almost zero.
  if (toSound.Length() < 1e-4f || ahead.Length() < 1e-4f) return Direction::Ahead;
  toSound = toSound / toSound.Length();
  ahead = ahead / ahead.Length();
  // Right of "ahead" on the ground, in our frame with -Z forward and +X right.
  Vec2 right{-ahead.y, ahead.x};
  const float forward = toSound.x * ahead.x + toSound.y * ahead.y;
  const float side = toSound.x * right.x + toSound.y * right.y;
  const float degrees = std::atan2(side, forward) * 57.29578f;
  // The edges belong to front and back: exactly 45 is Ahead, exactly 135 Behind.
  if (std::fabs(degrees) <= 45) return Direction::Ahead;
  if (std::fabs(degrees) >= 135) return Direction::Behind;
  return degrees > 0 ? Direction::Right : Direction::Left;
}

const char* CaptionsView::DirectionKey(Direction d) {
  switch (d) {
    case Direction::Ahead: return "Captions.Ahead";
    case Direction::Right: return "Captions.Right";
    case Direction::Behind: return "Captions.Behind";
    case Direction::Left: return "Captions.Left";
  }
  return "Captions.Ahead";
}

CaptionsView::Direction CaptionsView::DirectionFromPlayer(Vec3 from) const {
  const FirstPersonCharacter* player = LinkToPlayerInScene::Player();
  if (!player) return Direction::Ahead;
  const Transform& t = player->transform();
  return DirectionOf(t.position(), t.forward(), from);
}

std::string CaptionsView::TextOf(const Line& line) const {
  Localization& loc = Engine::Get().GetSubsystem<Localization>();
  return "[" + loc.Translate(line.key) + " - " + loc.Translate(DirectionKey(line.direction)) + "]";
}

// A repeated sound loses its old line and comes back at the bottom with age 0. Room is at least 1
// even without slots, otherwise the trimming loop would go on erasing from an empty list.
void CaptionsView::Show(const std::string& soundKey, Vec3 from) {
  auto same = std::find_if(_shown.begin(), _shown.end(), [&](const Line& l) { return l.key == soundKey; });
  if (same != _shown.end()) _shown.erase(same);
  // The newest line goes at the bottom; the oldest gives way when all are used.
  const size_t room = std::max<size_t>(_lines.size(), 1);
  while (_shown.size() >= room) _shown.erase(_shown.begin());
  Line line{soundKey, from, 0, DirectionFromPlayer(from), {}};
  line.text = TextOf(line);
  _shown.push_back(std::move(line));
  Layout();
}

void CaptionsView::Update() {
  if (_shown.empty()) return;
  const float dt = Time::unscaledDeltaTime();
  bool changed = false;
  for (Line& line : _shown) {
    line.age += dt;
    Direction now = DirectionFromPlayer(line.from);
    if (now != line.direction) {
      line.direction = now;
      line.text = TextOf(line);
      changed = true;
    }
  }
  const size_t before = _shown.size();
  std::erase_if(_shown, [&](const Line& l) { return l.age >= _duration; });
  // Must come before the fade loop, because Layout puts the slots it fills back to full alpha.
  if (changed || before != _shown.size()) Layout();
  // Fading needs every frame while a line is old enough.
  for (size_t i = 0; i < _shown.size() && i < _lines.size(); ++i) {
    Text* t = _lines[_lines.size() - _shown.size() + i].Get();
    if (!t) continue;
    const float left = _duration - _shown[i].age;
    // With a duration of 4.5 and a fade of 1, a line aged 4 has 0.5 left and so alpha 0.5. A fade
    // of 0 skips the division and keeps the line solid until it is removed.
    t->SetAlpha(_fade > 0 ? std::clamp(left / _fade, 0.0f, 1.0f) : 1.0f);
  }
}

void CaptionsView::Layout() {
  // Lines fill from the bottom slot upwards; unused slots stay empty.
  const size_t slots = _lines.size();
  const size_t first = slots > _shown.size() ? slots - _shown.size() : 0;
  for (size_t i = 0; i < slots; ++i) {
    Text* t = _lines[i].Get();
    if (!t) continue;
    if (i < first) {
      t->SetText("");
      continue;
    }
    t->SetText(_shown[i - first].text);
    // The slot may have held a half-faded line before this one.
    t->SetAlpha(1);
  }
}

std::vector<std::string> CaptionsView::ShownLines() const {
  std::vector<std::string> out;
  for (const Line& l : _shown) out.push_back(l.text);
  return out;
}

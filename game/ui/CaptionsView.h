#pragma once
// Captions for the sounds that carry meaning (a knock at the back door, a
// scream, a fire, the creature, a visitor arriving), when the player has
// switched them on: "[Knocking - behind you]" at the bottom of the screen,
// above the controls. The direction is taken from where the sound comes from
// relative to the way the player faces, and follows the player's turning
// while the caption shows; it fades after a few seconds (real time, so a
// frozen game does not keep it forever).
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SingleInstance.h"

namespace engine {
class Text;
}

class CaptionsView : public engine::Component, public engine::SingleInstance<CaptionsView> {
  LO_COMPONENT(CaptionsView)
 public:
  // The language-table keys of the sounds.
  static constexpr const char* KNOCK = "Captions.Knock";
  static constexpr const char* SCREAM = "Captions.Scream";
  static constexpr const char* FIRE = "Captions.Fire";
  static constexpr const char* CREATURE = "Captions.Creature";
  static constexpr const char* VISITOR = "Captions.Visitor";

  // Where a sound is, seen from the player.
  enum class Direction { Ahead, Right, Behind, Left };

  // Shows the caption of `soundKey`, coming from `from`, if captions are on
  // and a captions view is in the scene. The same sound again renews its line.
  static void Say(const std::string& soundKey, engine::Vec3 from);
  // The direction of `from` for a listener at `at` facing `facing`.
  static Direction DirectionOf(engine::Vec3 at, engine::Vec3 facing, engine::Vec3 from);
  static const char* DirectionKey(Direction d);

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Show(const std::string& soundKey, engine::Vec3 from);
  // The lines on screen now, top first (for tests and the screenshots).
  std::vector<std::string> ShownLines() const;

 private:
  struct Line {
    std::string key;
    engine::Vec3 from;
    float age = 0;
    Direction direction = Direction::Ahead;
    std::string text;
  };
  void Layout();
  std::string TextOf(const Line& line) const;
  Direction DirectionFromPlayer(engine::Vec3 from) const;

  std::vector<engine::Ref<engine::Text>> _lines;
  float _duration = 4.5f;
  float _fade = 1.0f;
  std::vector<Line> _shown;
};

#pragma once
// The "ADS in: " countdown shortly before an interstitial. The component sits
// on an element that stays active; the view it fades in and out is _hideShow.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"

namespace engine {
class Text;
}
class HideShow;

class TimerBeforeADS : public engine::Component {
  LO_COMPONENT(TimerBeforeADS)
 public:
  static constexpr const char* PREFIX = "ADS in: ";
  void Fields(engine::FieldVisitor& v) override;

  // After 2 s of game time shows the view and counts `remaining` down once a
  // second of game time; "ADS in: 0" stays until the view is hidden.
  engine::Sequence LaunchTimerBeforeADS(int remaining);
  void DisableTimer();

  engine::Text* text() const { return _text.Get(); }
  HideShow* view() const { return _hideShow.Get(); }

 private:
  engine::Ref<engine::Text> _text;
  engine::Ref<HideShow> _hideShow;
};

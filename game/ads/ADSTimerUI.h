#pragma once
// A second, localised countdown before an ad ("<label> 3"). Kept ready in the
// scene; the ad flow does not start it.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"

namespace engine {
class Canvas;
class LocalizedText;
}  // namespace engine
class HideShow;

class ADSTimerUI : public engine::Component {
  LO_COMPONENT(ADSTimerUI)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // Counts `seconds` down in real time, then hides the view and its canvas.
  engine::Sequence StartTimerBeforeADS(int seconds);

 private:
  engine::Ref<HideShow> _hideAndShow;
  engine::Ref<engine::LocalizedText> _localizeKey;
  std::string _localizeName;
  engine::Ref<engine::Canvas> _canvas;
};

#pragma once
// One choice of the settings' comfort page, on a button: a flag
// ("ReduceFlashing", "Captions", "InvertLook") that each click turns over, or
// a text size ("TextScale" with its _value) that a click picks. The button
// shows the current state at once, also when the setting changes elsewhere.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Button;
class Image;
class LocalizedText;
}  // namespace engine

class ComfortOption : public engine::Component {
  LO_COMPONENT(ComfortOption)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  // What a click does; the button calls it.
  void Choose();
  // Whether this option is what the settings hold now (a flag on, or this size).
  bool IsCurrent() const;

 private:
  void Refresh();

  std::string _setting;
  float _value = 1;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Image> _image;         // lit while current
  engine::Ref<engine::LocalizedText> _state;  // "On" / "Off" for a flag
  engine::SubscriptionId _clickSub = 0, _changedSub = 0;
};

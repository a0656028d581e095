#pragma once
// Shows the HideShow element on its own object when the scene starts (a panel
// that is up from the beginning of the night, such as the calendar).
#include "engine/scene/Component.h"

class ShowOnStart : public engine::Component {
  LO_COMPONENT(ShowOnStart)
 public:
  void Start() override;
};

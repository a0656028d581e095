#pragma once
// Pulses an image's alpha between 0.3 and 1 without end. Every flashing image
// that shares a tween name is paused and resumed together: disabling one
// pauses them all.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "engine/ui/Image.h"

class ImageFlashing : public engine::Component {
  LO_COMPONENT(ImageFlashing)
 public:
  void Fields(engine::FieldVisitor& v) override;
  // Once: after the delay, builds the looping pulse.
  void Start() override;
  // Each time it is enabled (with _playOnEnable): after the delay, resumes the pulses of its name.
  void OnEnable() override;
  // Each time it is disabled: pauses the pulses of its name and hides its image.
  void OnDisable() override;

 private:
  engine::Sequence StartFlashing();
  engine::Sequence ResumeFlashing();
  bool FindImage();

  std::string _tweenName;
  float _delay = 0;
  bool _playOnEnable = false;
  engine::Ref<engine::Image> _image;
};

#pragma once
// The settings screen: look sensitivity (this run only), music volume (saved)
// and the five interface languages. Every opening makes a new copy from the
// template, so Start sets it up afresh each time.
#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/ui/Panel.h"

class SettingsPanel : public Panel {
  LO_COMPONENT(SettingsPanel)
 public:
  static constexpr const char* CLICK_SOUND = "Click3";

  void Fields(engine::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  // Sets the music source's volume and saves it with its flag.
  void OnChangeMusicVolume(float value);
  // Shortest text that reads back as the same float, always with a "." point.
  static std::string FloatText(float value);

 private:
  void Subscribe(engine::Button* button, std::function<void()> action);

  engine::Ref<engine::Button> _closeButton;
  engine::Ref<engine::Button> _closeBackgroundButton;
  engine::Ref<engine::Button> _engButton;
  engine::Ref<engine::Button> _ruButton;
  engine::Ref<engine::Button> _trButton;
  engine::Ref<engine::Button> _esButton;
  engine::Ref<engine::Button> _deButton;
  engine::Ref<engine::Button> _mainMenuButton;  // in the template's data only; nothing is wired to it
  engine::Ref<engine::Slider> _sensSlider;
  engine::Ref<engine::Slider> _musicSlider;
  engine::Ref<FirstPersonCharacterLookInput> _firstPersonController;
  std::vector<std::pair<engine::Ref<engine::Button>, engine::SubscriptionId>> _clicks;
  engine::SubscriptionId _sensSub = 0, _musicSub = 0;
};

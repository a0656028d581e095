#pragma once
// The settings screen: look sensitivity (this run only), music volume (saved)
// and the five interface languages; a second page of comfort options and a
// third of keyboard keys (only with the keyboard-and-mouse controls). Every
// opening makes a new copy from the template, so Start sets it up afresh each
// time, on the first page.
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

  // Shows page i (0 general, 1 comfort, 2 keys) and lights its tab.
  void ShowPage(size_t index);
  size_t currentPage() const { return _page; }
  // The page of the keyboard keys, hidden with the touch controls.
  static constexpr size_t KEYS_PAGE = 2;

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
  std::vector<engine::Ref<engine::Button>> _tabButtons;
  std::vector<engine::Ref<engine::SceneObject>> _pages;
  size_t _page = 0;
  std::vector<std::pair<engine::Ref<engine::Button>, engine::SubscriptionId>> _clicks;
  engine::SubscriptionId _sensSub = 0, _musicSub = 0;
};

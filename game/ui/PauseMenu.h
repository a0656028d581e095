#pragma once
// The pause screen: Escape (the phone's back action arrives as Escape too) or
// losing the window's focus stops game time and shows Resume, Settings and
// Quit. Real-time things (the fades, an advertisement's own clock) run on.
// The die and win windows and a showing advertisement keep their own rules:
// no pause over them. While paused, the desktop cursor is free (the screen
// carries FreeCursorWhileShown), the player's controls read as idle and
// interstitials are held back, as behind any panel.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SingleInstance.h"
#include "engine/ui/Button.h"

namespace engine {
class SceneObject;
}
class Panel;
class PanelManager;

class PauseMenu : public engine::Component, public engine::SingleInstance<PauseMenu> {
  LO_COMPONENT(PauseMenu)
 public:
  // The one place that says whether the player asked to pause (or to step
  // back out of the pause screen) this frame.
  static bool PauseRequested();

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

  // Nothing happens where a pause is not allowed (see CanPause).
  void Pause();
  void Resume();
  void OpenSettings();
  void QuitGame();
  bool isPaused() const { return _paused; }
  // The game is running and nothing with its own rules is on screen.
  bool CanPause() const;

 private:
  Panel* OpenPanel() const;
  void Subscribe(engine::Button* button, std::function<void()> action);

  engine::Ref<engine::SceneObject> _window;
  engine::Ref<engine::Button> _resumeButton;
  engine::Ref<engine::Button> _settingsButton;
  engine::Ref<engine::Button> _quitButton;
  engine::Ref<PanelManager> _panelManager;
  std::vector<std::pair<engine::Ref<engine::Button>, engine::SubscriptionId>> _clicks;
  bool _paused = false;
};

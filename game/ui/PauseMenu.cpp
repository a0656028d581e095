/*
 * Stops and restarts game time around a window with three buttons. Update turns the pause key into
 * one of three actions: step out of an open panel, resume, or pause; losing focus or an
 * application pause goes through the same Pause, which asks CanPause first. The paused state lives
 * in three places that have to change together: _paused, the engine's Time and the static
 * ADSManager::adsBlocked. Start wires the buttons through Subscribe, and OnDestroy undoes both the
 * wiring and a pause still in force.
 */
#include "game/ui/PauseMenu.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/ads/ADSManager.h"
#include "game/ads/LocalADS.h"
#include "game/shell/ApplicationManager.h"
#include "game/ui/KeyRebinder.h"
#include "game/ui/Panel.h"
#include "game/ui/PanelManager.h"

LO_REGISTER_COMPONENT(PauseMenu);

using namespace engine;

namespace {
constexpr const char* TAG = "PauseMenu";
}

bool PauseMenu::PauseRequested() {
  // Keyboard Escape (the SDL backend maps the phone's back key to it and the
  // browser backend its own Escape) or a game controller's Start button.
  const Input& in = Engine::Get().input();
  return in.GetKeyDown(Key::Escape) || in.GetGamepadButtonDown(GamepadButton::Start);
}

void PauseMenu::Fields(FieldVisitor& v) {
  v("_window", _window);
  v("_resumeButton", _resumeButton);
  v("_settingsButton", _settingsButton);
  v("_quitButton", _quitButton);
  v("_panelManager", _panelManager);
}

void PauseMenu::Awake() {
  if (!TryRegister(this)) {
    Log::Warning(TAG, "a second pause screen in the scene; '" + gameObject().name + "' removes itself");
    SceneObject::Destroy(&gameObject());
  }
}

void PauseMenu::Subscribe(Button* button, std::function<void()> action) {
  if (!button) {
    Log::Error(TAG, "'" + gameObject().name + "' is missing one of its buttons");
    return;
  }
  // The id is kept beside a Ref to its button, so OnDestroy can unsubscribe it and skip a button
  // that is already gone.
  _clicks.emplace_back(button, button->onClick.Subscribe(std::move(action)));
}

void PauseMenu::Start() {
  if (!_window) Log::Error(TAG, "'" + gameObject().name + "' has no _window to show: the game cannot pause");
  // Losing focus can pause the game before Start runs; hiding the window then would leave the game
  // stopped with no pause screen.
  if (_window && !_paused) _window->SetActive(false);
  Subscribe(_resumeButton.Get(), [this] { Resume(); });
  Subscribe(_settingsButton.Get(), [this] { OpenSettings(); });
  Subscribe(_quitButton.Get(), [this] { QuitGame(); });
}

void PauseMenu::OnDestroy() {
  for (auto& [button, id] : _clicks)
    if (button) button->onClick.Unsubscribe(id);
  _clicks.clear();
  // A scene that goes while paused must not leave the next one frozen.
  if (_paused) {
    Time::SetPaused(false);
    // This flag is static and outlives the component, so it has to be cleared here as well.
    ADSManager::adsBlocked = false;
  }
  Unregister(this);
}

Panel* PauseMenu::OpenPanel() const {
  PanelManager* panels = _panelManager.Get();
  return panels ? panels->OpenPanel() : nullptr;
}

bool PauseMenu::CanPause() const {
  if (_paused || !_window) return false;
  ApplicationManager* app = ApplicationManager::Instance();
  if (!app || !app->gameIsReady()) return false;
  // The die and win windows have already stopped the night.
  if (Time::timeScale() == 0) return false;
  // With no ad manager, or no formats in it, no advertisement counts as showing and the pause is
  // allowed.
  if (ADSManager* ads = ADSManager::Instance())
    if (LocalADS* formats = ads->ads(); formats && formats->isShowingAd()) return false;
  return true;
}

void PauseMenu::Update() {
  if (_paused) ADSManager::adsBlocked = true;  // a panel closing over the pause screen cleared it
  if (!PauseRequested() || KeyRebinder::CapturingKeys()) return;
  // An open panel uses up the press: a NotInternet panel stays open, and the paused state does not
  // change.
  if (Panel* panel = OpenPanel()) {
    // Back steps out of an open panel first (the settings, a question).
    if (panel->PanelType() != EPanelType::NotInternet) panel->Deactive();
    return;
  }
  if (_paused)
    Resume();
  else
    Pause();
}

void PauseMenu::OnApplicationFocus(bool hasFocus) {
  // Only the loss of focus matters; getting it back does not resume, so the player has to do that.
  if (!hasFocus) Pause();
}

void PauseMenu::OnApplicationPause(bool paused) {
  if (paused) Pause();
}

void PauseMenu::Pause() {
  if (!CanPause()) return;
  _paused = true;
  Time::SetPaused(true);
  ADSManager::adsBlocked = true;
  _window->SetActive(true);
  Log::Message(TAG, "paused");
}

void PauseMenu::Resume() {
  if (!_paused) return;
  // A panel opened over the pause screen, such as the settings, must not stay up over the running
  // game.
  if (Panel* panel = OpenPanel()) panel->Deactive();
  _paused = false;
  Time::SetPaused(false);
  ADSManager::adsBlocked = false;
  if (_window) _window->SetActive(false);
  Log::Message(TAG, "resumed");
}

void PauseMenu::OpenSettings() {
  if (PanelManager* panels = _panelManager.Get())
    panels->ShowPanel(EPanelType::Settings);
  else
    Log::Error(TAG, "'" + gameObject().name + "' has no _panelManager to open the settings with");
}

void PauseMenu::QuitGame() { Engine::Get().GetSubsystem<PlatformServices>().Quit(); }

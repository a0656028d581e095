/*
 * Connects the settings controls to what they change: the look input, the audio manager, the
 * language service and the saved data. Start copies the current values into the sliders,
 * subscribes the handlers and opens the first page; from then on the handlers do the work until
 * OnDestroy removes them. A volume change is applied and saved by OnChangeMusicVolume, while
 * sensitivity is just handed to the look input. _tabButtons and _pages are parallel lists, so
 * entry i of one belongs to entry i of the other.
 */
#include "game/ui/SettingsPanel.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioManager.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/shell/ApplicationManager.h"
#include "game/shell/LocalizationApplication.h"
#include "game/shell/SaveSystem.h"

using namespace engine;

LO_REGISTER_COMPONENT(SettingsPanel);

void SettingsPanel::Fields(FieldVisitor& v) {
  // The base class has fields of its own to visit; without this call they would be left out of the
  // panel's data.
  Panel::Fields(v);
  v("_closeButton", _closeButton);
  v("_closeBackgroundButton", _closeBackgroundButton);
  v("_engButton", _engButton);
  v("_ruButton", _ruButton);
  v("_trButton", _trButton);
  v("_esButton", _esButton);
  v("_deButton", _deButton);
  v("_mainMenuButton", _mainMenuButton);
  v("_sensSlider", _sensSlider);
  v("_musicSlider", _musicSlider);
  v("_tabButtons", _tabButtons);
  v("_pages", _pages);
  if (v.reading() && _tabButtons.size() != _pages.size())
    v.context().Fail("_tabButtons and _pages must have one entry each per page");
}

void SettingsPanel::ShowPage(size_t index) {
  // An index past the end leaves the current page and tab as they are.
  if (index >= _pages.size()) return;
  _page = index;
  // Each page is set on or off, so one page at most stays visible. The tabs are indexed by the
  // page count, which relies on the equal lengths checked in Fields.
  for (size_t i = 0; i < _pages.size(); ++i) {
    if (SceneObject* page = _pages[i].Get()) page->SetActive(i == index);
    if (Button* tab = _tabButtons[i].Get())
      if (Image* image = tab->gameObject().GetComponent<Image>())
        image->SetColor(i == index ? Color{0.62f, 0.36f, 0.16f, 0.95f} : Color{0.22f, 0.18f, 0.15f, 0.95f});
  }
}

std::string SettingsPanel::FloatText(float value) {
  // to_chars ignores the locale, and its shortest form reads back exactly.
  char buf[32];
  // The shortest form of a float fits easily in 32 characters: 0.25 becomes "0.25". A default errc
  // means success.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void SettingsPanel::Subscribe(Button* button, std::function<void()> action) {
  // A button left out of the template is skipped without an error, so the rest of the panel still
  // works.
  if (!button) return;
  _clicks.emplace_back(button, button->onClick.Subscribe(std::move(action)));
}

void SettingsPanel::Start() {
  _firstPersonController = gameObject().scene()->FindComponent<FirstPersonCharacterLookInput>(false);
  Slider* sens = _sensSlider.Get();
  Slider* music = _musicSlider.Get();
  // The value goes in before the listener is added, so showing the current sensitivity does not
  // send it back to the controller. The music slider below does it the other way round.
  if (sens && _firstPersonController) sens->SetValue(_firstPersonController->GetSensValue());
  if (sens)
    _sensSub = sens->onValueChanged.Subscribe([this](float value) {
      // Not saved: every run starts from the controller's default.
      if (_firstPersonController) _firstPersonController->SetSensValue(value);
    });
  if (music) {
    _musicSub = music->onValueChanged.Subscribe([this](float value) { OnChangeMusicVolume(value); });
    // The listener is in place already, so a volume that differs from the
    // template's slider is saved at once.
    AudioManager* audio = AudioManager::Instance();
    if (audio && audio->musicAudioSource()) music->SetValue(audio->musicAudioSource()->Volume());
  }
  Subscribe(_closeButton.Get(), [this] { Deactive(); });
  Subscribe(_closeBackgroundButton.Get(), [this] { Deactive(); });
  // Builds a click handler for one language. The handler keeps just the pointer, so the name
  // passed in has to stay valid for as long as the button can be clicked.
  auto language = [this](const char* name) {
    return [name] {
      if (LocalizationApplication* l = LocalizationApplication::Instance())
        l->SetLocalization(name);
      else
        Log::Error("SettingsPanel", std::string("no language service to switch to ") + name);
      if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(CLICK_SOUND);
    };
  };
  Subscribe(_engButton.Get(), language(LocalizationApplication::EN));
  Subscribe(_ruButton.Get(), language(LocalizationApplication::RU));
  Subscribe(_trButton.Get(), language(LocalizationApplication::TR));
  Subscribe(_esButton.Get(), language(LocalizationApplication::ES));
  Subscribe(_deButton.Get(), language(LocalizationApplication::DE));

  for (size_t i = 0; i < _tabButtons.size(); ++i)
    Subscribe(_tabButtons[i].Get(), [this, i] {
      // The index is captured by value, so each tab keeps its own page number after the loop has
      // moved on.
      ShowPage(i);
      if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(CLICK_SOUND);
    });
  // Keys only mean something with the keyboard-and-mouse controls.
  ApplicationManager* app = ApplicationManager::Instance();
  // Without an ApplicationManager in place, the static launch platform decides.
  const bool touch = app ? app->IsMobile() : ApplicationManager::launchPlatform == Platform::Mobile;
  if (touch && KEYS_PAGE < _tabButtons.size())
    if (Button* keysTab = _tabButtons[KEYS_PAGE].Get()) {
      keysTab->gameObject().SetActive(false);
      // The other tabs close up around the middle.
      const float spread = _tabButtons.size() > 2 ? 180.0f : 0.0f;
      // With three tabs, tab 0 moves to x = -180 and tab 1 to x = 180; both keep their y.
      for (size_t i = 0; i < KEYS_PAGE; ++i)
        if (Button* tab = _tabButtons[i].Get())
          if (auto* rt = tab->gameObject().GetComponent<RectTransform>())
            rt->SetAnchoredPosition({(i == 0 ? -spread : spread), rt->anchoredPosition().y});
    }
  // Called at the end so that the pages and tab colours agree, whatever state the template left
  // them in.
  ShowPage(0);
}

void SettingsPanel::OnDestroy() {
  for (auto& [button, id] : _clicks)
    if (button) button->onClick.Unsubscribe(id);
  _clicks.clear();
  if (Slider* s = _sensSlider.Get()) s->onValueChanged.Unsubscribe(_sensSub);
  if (Slider* s = _musicSlider.Get()) s->onValueChanged.Unsubscribe(_musicSub);
}

void SettingsPanel::OnChangeMusicVolume(float value) {
  // Applying and saving are independent: if one of the two services is absent, the other still
  // gets the new volume.
  if (AudioManager* audio = AudioManager::Instance()) audio->MusicSourceVolume(value);
  if (SaveSystem* save = SaveSystem::Instance()) {
    // Saved values are text, so the number goes through FloatText to get the same "." point under
    // any locale.
    save->SaveInfo(AudioManager::MUSIC_VOLUME_SAVE_KEY, FloatText(value));
    save->SaveInfo(AudioManager::MUSIC_VOLUME_SETED, "1");
  }
}

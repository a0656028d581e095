/*
 * Opens panels from templates, one at a time, and hands back a random key that callers use to find
 * them again. ShowPanel closes what is open, instantiates the template and calls Init; when a
 * panel's fade-out ends, it calls UnloadPanel, which destroys it. _activePanels holds the panels
 * by key.
 */
#include "game/ui/PanelManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/player/FirstPersonCharacter.h"
#include "game/player/FirstPersonCharacterLookInput.h"
#include "game/player/LinkToPlayerInScene.h"
#include "game/ui/Panel.h"

using namespace engine;

LO_REGISTER_COMPONENT(PanelManager);

void PanelManager::Fields(FieldVisitor& v) {
  v("_panelList", _panelList);
  v("_settingsOpenPanelButton", _settingsOpenPanelButton);
  if (v.reading())
    for (auto& [name, tmpl] : _panelList) {
      // Template names must match EnumNames, because ShowPanel looks them up by those names.
      bool known = false;
      for (auto& n : EnumNames<EPanelType>::Get()) known |= n == name;
      if (!known) v.context().Fail("'" + name + "' in _panelList is not a panel type");
    }
}

void PanelManager::Init() {
  if (!_settingsOpenPanelButton) return;
  _clickSub = _settingsOpenPanelButton->onClick.Subscribe([this] { OnClickSettingsOpenPanel(); });
}

void PanelManager::OnDestroy() {
  if (_settingsOpenPanelButton) _settingsOpenPanelButton->onClick.Unsubscribe(_clickSub);
}

void PanelManager::OnClickSettingsOpenPanel() { ShowPanel(EPanelType::Settings); }

std::string PanelManager::GenerateKey(int length) {
  std::string key;
  const int n = static_cast<int>(std::char_traits<char>::length(CHARS));
  for (int i = 0; i < length; ++i) key += CHARS[Random::Range(0, n)];
  return key;
}

std::string PanelManager::ShowPanel(EPanelType type) {
  // Every opening closes what is open; a failure there does not stop it.
  auto open = std::move(_activePanels);
  // The loop walks the moved-out map because a panel without a CanvasGroup unloads inside
  // Deactive, and UnloadPanel erases from _activePanels.
  _activePanels.clear();
  for (auto& [key, panel] : open) {
    try {
      if (panel) panel->Deactive();
    } catch (const std::exception& e) {
      Log::Warning("PanelManager", std::string("closing a panel failed: ") + e.what());
    }
  }
  std::string key = GenerateKey(KEY_LENGTH);
  const std::string& typeName = EnumNames<EPanelType>::Get().at(static_cast<size_t>(type));
  auto it = _panelList.find(typeName);
  // By now the old panels are closing, so a failure here leaves none open; the empty key makes
  // GetActivePanel return null.
  if (it == _panelList.end() || it->second.empty()) {
    Log::Error("PanelManager", "no panel template for " + typeName);
    return "";
  }
  SceneObject* obj = SceneLoader::Instantiate(it->second, *gameObject().scene());
  Panel* panel = obj->GetComponent<Panel>();
  if (!panel) {
    Log::Error("PanelManager", it->second.path + " has no Panel component");
    SceneObject::Destroy(obj);
    return "";
  }
  FirstPersonCharacterLookInput* look = nullptr;
  if (FirstPersonCharacter* player = LinkToPlayerInScene::Player()) look = player->cameraController();
  // Must come after the closing loop: Deactive turns camera rotation and ads back on, and Init
  // blocks them again for the new panel.
  panel->Init(look, this, key);
  _activePanels[key] = panel;
  return key;
}

Panel* PanelManager::GetActivePanel(const std::string& panelKey) const {
  if (panelKey.empty()) return nullptr;
  auto it = _activePanels.find(panelKey);
  return it == _activePanels.end() ? nullptr : it->second.Get();
}

void PanelManager::UnloadPanel(Panel* panel, const std::string& key, bool) {
  // A panel replaced by ShowPanel is no longer in the map, so the erase does nothing, but its
  // object must still be destroyed.
  _activePanels.erase(key);
  if (panel) SceneObject::Destroy(&panel->gameObject());
}

Panel* PanelManager::OpenPanel() const {
  // A panel closed directly stays in the map until its fade ends, hence the isClosing test.
  for (const auto& [key, panel] : _activePanels)
    if (Panel* p = panel.Get(); p && !p->isClosing()) return p;
  return nullptr;
}

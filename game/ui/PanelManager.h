#pragma once
// Opens modal panels by type from their templates, at most one at a time; each
// open panel is known by a random key.
#include <map>
#include <string>

#include "engine/data/SceneLoader.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "game/ui/EPanelType.h"

class Panel;

class PanelManager : public engine::Component {
  LO_COMPONENT(PanelManager)
 public:
  static constexpr const char* CHARS =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()_-+=<>?";
  static constexpr int KEY_LENGTH = 16;

  void Fields(engine::FieldVisitor& v) override;
  void OnDestroy() override;

  // Called once by the bootstrap: the game screen's settings button opens the settings.
  void Init();
  void OnClickSettingsOpenPanel();
  // The new panel's key; empty when the type has no template (the open panel is closed all the same).
  std::string ShowPanel(EPanelType PanelType);
  Panel* GetActivePanel(const std::string& panelKey) const;
  // The open panel that is not on its way out, or null.
  Panel* OpenPanel() const;
  void UnloadPanel(Panel* panel, const std::string& key, bool isMainMenu);
  static std::string GenerateKey(int length);

 private:
  std::map<std::string, engine::TemplateRef> _panelList;  // by EPanelType name
  engine::Ref<engine::Button> _settingsOpenPanelButton;
  std::map<std::string, engine::Ref<Panel>> _activePanels;
  engine::SubscriptionId _clickSub = 0;
};

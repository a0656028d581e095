#pragma once
// Base of every modal panel: fades in when opened, blocks looking and ads while
// open, fades out and unloads itself when closed.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/EPanelType.h"

class PanelManager;
class FirstPersonCharacterLookInput;

class Panel : public engine::Component {
  LO_COMPONENT(Panel)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void OnDisable() override;

  void Init(FirstPersonCharacterLookInput* cameraController, PanelManager* manager, const std::string& hashKey);
  void Active();
  void Deactive();
  EPanelType PanelType() const { return _panelType; }
  const std::string& hashKey() const { return _hashKey; }
  bool isClosing() const { return _closing; }

  engine::Event<> PanelDisableHandler;

 protected:
  EPanelType _panelType = EPanelType::Settings;
  float _duration = 0.3f;
  engine::Ref<PanelManager> panelManager;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  std::string _hashKey;
  engine::TweenHandle _tween;
  engine::Ref<FirstPersonCharacterLookInput> _cameraController;
  bool _closing = false;
};

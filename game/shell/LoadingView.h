#pragma once
// The loading screen: a bar that creeps forward on its own and never shows
// full; the main scene's bootstrap removes it once the game is ready.
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"
#include "engine/ui/Image.h"

class LoadingView : public engine::Component, public engine::SingleInstance<LoadingView> {
  LO_COMPONENT(LoadingView)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void DestroyView();
  void ShowView();
  void AddValueToLoadingBar(float value, float maxValue);

  static constexpr float AUTO_FILL_LIMIT = 0.9f;

 private:
  engine::Ref<engine::Image> _loadingBar;
  bool _isAutoFill = true;
};

#pragma once
// The loader scene's sequence: wait a second, settle the language, open the main scene.
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"

class InitApplication : public engine::Component, public engine::SingleInstance<InitApplication> {
  LO_COMPONENT(InitApplication)
 public:
  static constexpr int MAIN_SCENE_INDEX = 1;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Sequence Run();
};

#pragma once
// The ears of the scene: its object's position and facing place 3D sources.
// The global pause and the overall volume are the device's and are reached
// through the statics here, with or without a listener in the scene.
#include "engine/scene/Component.h"

namespace engine {

class AudioListener : public Component {
  LO_COMPONENT(AudioListener)
 public:
  void OnEnable() override;
  void OnDisable() override;

  static void SetPause(bool paused);
  static bool pause();
  static void SetVolume(float volume);
  static float volume();
};

}  // namespace engine

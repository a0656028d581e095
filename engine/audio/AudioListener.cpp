/*
 * Forwards the static pause and volume calls to the AudioDevice and keeps enabled listeners in its
 * list.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioDevice.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

namespace engine {

LO_REGISTER_COMPONENT(AudioListener);

void AudioListener::OnEnable() { Engine::Get().GetSubsystem<AudioDevice>().Register(this); }
void AudioListener::OnDisable() {
  // Looks the device up without creating one, so disabling a listener after the device has gone
  // does not open a new output.
  if (auto *d = Engine::Get().FindSubsystem<AudioDevice>()) d->Unregister(this);
}

void AudioListener::SetPause(bool paused) { Engine::Get().GetSubsystem<AudioDevice>().SetPaused(paused); }
bool AudioListener::pause() { return Engine::Get().GetSubsystem<AudioDevice>().paused(); }
void AudioListener::SetVolume(float volume) { Engine::Get().GetSubsystem<AudioDevice>().SetMasterVolume(volume); }
float AudioListener::volume() { return Engine::Get().GetSubsystem<AudioDevice>().masterVolume(); }

}  // namespace engine

/*
 * Supplies what providers with their own engine source share: creating that source on a child
 * object, applying settings, playing one-shots and noticing when a clip has ended. One-shots run
 * as a sequence on the owning SourceAudio, which gets the clip from AudioManagement and layers it
 * on the source. DetectEnd works on flags that the derived provider keeps and passes in.
 */
#include "game/audio/core/BaseHostAudioProvider.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/core/AudioManagement.h"
#include "game/audio/core/AudioSourceAudioExtension.h"
#include "game/audio/core/SourceAudio.h"

engine::AudioSource* BaseHostAudioProvider::CreateAudioSource(SourceAudio& source) {
  engine::SceneObject& owner = source.gameObject();
  // The editor flags of the child (CanDebug) have no meaning at run time here.
  engine::SceneObject* child = owner.scene()->CreateObject("Source", &owner.transform());
  child->transform().SetLocalPosition({0, 0, 0});
  child->transform().SetLocalRotation(engine::Quat::Identity());
  auto* host = child->AddComponent<engine::AudioSource>();
  // Sound must start only when a provider asks for it, not when the child object wakes.
  host->SetPlayOnAwake(false);
  return host;
}

AudioManagement& BaseHostAudioProvider::Management() {
  AudioManagement* m = AudioManagement::Instance();
  if (!m) throw engine::OperationError("Audio Management is not running");
  return *m;
}

void BaseHostAudioProvider::ReportMissingClip(const std::string& key) const {
  AudioManagement::LogError("Audio Management not found clip at key: " + key +
                            ",\n Source Audio PlaySound: " + _sourceAudio->name());
}

void BaseHostAudioProvider::DetectEnd(bool clipSet, bool loading, bool& beginPlaying) {
  if (!_hostSource || !clipSet || loading) return;
  // Not playing is not enough: the position must also be back at 0, so a source halted at 2.5
  // seconds does not count as finished.
  if (_hostSource->time() <= 0 && !_hostSource->isPlaying() && beginPlaying) {
    // Cleared before the call, because ClipFinished may start the next clip and set the flag
    // again; clearing it afterwards would lose that.
    beginPlaying = false;
    _sourceAudio->ClipFinished();
  }
}

void BaseHostAudioProvider::RefreshSettings(const AudioSettings& settings) {
  AudioProvider::RefreshSettings(settings);
  if (_hostSource) AudioSourceAudioExtension::SetData(*_hostSource, settings);
}

void BaseHostAudioProvider::PlayOneShot(const std::string& key) {
  if (key.empty()) {
    AudioManagement::LogError("key is empty, Source Audio PlaySound: " + _sourceAudio->name());
    return;
  }
  _playRoutine = _sourceAudio->StartSequence(PlayOneShotSequence(key));
}

engine::Sequence BaseHostAudioProvider::PlayOneShotSequence(std::string key) {
  engine::AudioClipPtr got;
  // The callback writes into a local of this sequence, which stays alive across the wait.
  co_await Management().GetClip(key, [&got](engine::AudioClipPtr c) { got = std::move(c); });
  if (!got) {
    ReportMissingClip(key);
    co_return;
  }
  if (_hostSource) _hostSource->PlayOneShot(got);
  OneShotStarted(key);
}

/*
 * Runs the audio core as one component on a persistent object that Init creates. Awake takes the
 * configuration, indexes its database and fills the clip cache with the entries marked for
 * preload. GetClip looks in that cache before the database, while LoadClip adds fetched clips to
 * it. Pause, Unpause and SetVolume act on the global audio listener, and the two pause events tell
 * subscribers about each change.
 */
#include "game/audio/core/AudioManagement.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClipRequest.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/platform/common/PlatformServices.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/core/AppFocusHandle.h"

LO_REGISTER_COMPONENT(AudioManagement);
LO_BEFORE_FIRST_SCENE(AudioManagement, [] { AudioManagement::Init(); });

void AudioManagement::Init() {
  engine::Engine& e = engine::Engine::Get();
  engine::SceneObject* obj = e.persistentScene().CreateObject("Audio Management");
  AudioManagement* m = obj->AddComponent<AudioManagement>();
  _instance = m;
  // Sound keeps going while the window is in the background (the focus pause decides).
  e.GetSubsystem<engine::PlatformServices>().SetRunInBackground(true);
  obj->DontDestroyOnLoad();
}

void AudioManagement::Awake() {
  _isAudioPause = false;
  try {
    _configuration = AudioConfiguration::GetInstance();
  } catch (const std::exception& e) {
    // A bad configuration is logged and not thrown, so the service stays alive without a database.
    // GetClip can then serve only keys that LoadClip has cached.
    LogError(std::string("Audio Management: ") + e.what());
    return;
  }
  _database = _configuration->database();
  if (!_database) {
    LogError("Audio Management: database has not been created");
    return;
  }
  _database->Initialize();
  PreloadAudio();
}

void AudioManagement::OnDestroy() {
  // Only the registered instance clears the static reference, so destroying another copy leaves
  // the running service reachable.
  if (_instance.Get() == this) _instance.Reset();
}

void AudioManagement::OnApplicationFocus(bool hasFocus) { AppFocusHandle::Raise(hasFocus); }

void AudioManagement::PreloadAudio() {
  if (!_database) return;
  // Walks the item list and not the index, so an entry without a name is cached too. With
  // duplicate keys the last preloaded entry wins.
  for (auto& item : _database->Items())
    if (item.Preload) _cechAudio[item.Key] = item.Clip;
}

// Key and callback are taken by value because a sequence can run after the caller's arguments are
// gone.
engine::Sequence AudioManagement::GetClip(std::string key, ClipCallback callback) {
  engine::AudioClipPtr clip;
  if (auto it = _cechAudio.find(key); it != _cechAudio.end()) {
    clip = it->second;
  } else {
    if (!_database) throw engine::OperationError("Audio Management: database has not been created");
    clip = _database->GetData(key).Clip;
  }
  // The clip may be null when the entry has none, so callbacks have to check it.
  if (callback) callback(clip);
  co_return;
}

engine::Sequence AudioManagement::LoadClip(std::string path, std::string key, ClipCallback callback) {
  // The component can be destroyed while the request is pending, so this reference is tested after
  // the wait, before any member is touched.
  engine::Ref<AudioManagement> self(this);
  const float started = engine::Time::unscaledTime();
  // The request is released when this sequence ends or is stopped.
  std::unique_ptr<engine::AudioClipRequest> request = engine::AudioClipRequest::Get(path, engine::AudioType::MPEG);
  engine::AudioClipRequest* r = request.get();
  co_await engine::WaitUntil([r] { return r->isDone(); });
  if (!self) co_return;
  if (!r->succeeded()) {
    engine::Log::Warning("Audio", "could not load the clip for key '" + key + "': " + r->error());
    co_return;
  }
  engine::AudioClipPtr clip = r->clip();
  // Replaces any clip already held under the key, and does so before the callback, which can
  // therefore already get the new clip through GetClip.
  _cechAudio[key] = clip;
  if (callback) callback(clip);
  Log("Audio clip loaded: " + key + " time: " + std::to_string(engine::Time::unscaledTime() - started));
}

std::string AudioManagement::GetClipPath(const std::string& key) const {
  if (!_database) throw engine::OperationError("Audio Management: database has not been created");
  const AudioData& d = _database->GetData(key);
  return d.FolderPath + d.Name;
}

void AudioManagement::Pause() {
  // Repeated calls do nothing, so OnPause is raised once per change. The flag is set before the
  // event, so subscribers asking IsAudioPause see the new state.
  if (_isAudioPause) return;
  engine::AudioListener::SetPause(true);
  _isAudioPause = true;
  OnPause.Raise();
}

void AudioManagement::Unpause() {
  if (!_isAudioPause) return;
  engine::AudioListener::SetPause(false);
  _isAudioPause = false;
  OnUnpause.Raise();
}

void AudioManagement::SetVolume(float volume) {
  // NaN would pass through clamp unchanged, so non-finite values become 0 first. A volume of 1.7
  // becomes 1.
  _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  engine::AudioListener::SetVolume(_volume);
}

void AudioManagement::LogError(const std::string& message) { engine::Log::Error("Audio", message); }

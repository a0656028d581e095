#pragma once
// The audio core's persistent service: the clip cache and key lookups for the
// sources, fetching clips by web request, the global pause and the master
// volume. It makes itself before the first scene loads, on an object named
// "Audio Management" that survives every scene load.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/audio/core/AudioConfiguration.h"

class AudioManagement : public engine::Component {
  LO_COMPONENT(AudioManagement)
 public:
  using ClipCallback = std::function<void(engine::AudioClipPtr)>;

  static AudioManagement* Instance() { return _instance.Get(); }
  // Creates the service (runs by itself before the first scene of a run).
  static void Init();

  // The creation step: configuration, database, index, preload.
  void Awake() override;
  void OnDestroy() override;
  // Window focus reaches the static focus events from here.
  void OnApplicationFocus(bool hasFocus) override;

  // Delivers the clip of a key: from the cache, else from the database (not
  // cached). Completes in its first step; a key the database lacks ends it with
  // "Audio Database not found data at key: <key>" and no callback.
  engine::Sequence GetClip(std::string key, ClipCallback callback);
  // Fetches an MP3 from a URI (file://, http://, https://) on a worker thread,
  // caches it under the key and delivers it on the main thread.
  engine::Sequence LoadClip(std::string path, std::string key, ClipCallback callback);
  // The entry's folder and name joined with nothing between them.
  std::string GetClipPath(const std::string& key) const;
  void PreloadAudio();

  void Pause();
  void Unpause();
  bool IsAudioPause() const { return _isAudioPause; }
  // Master volume, clamped to 0..1.
  void SetVolume(float volume);
  float GetVolume() const { return _volume; }
  bool CanDebug() const { return _configuration ? _configuration->CanDebug : true; }

  // Trace hook: writes nothing.
  static void Log(const std::string& message) {}
  static void LogError(const std::string& message);

  engine::Event<> OnPause;
  engine::Event<> OnUnpause;

  // For tests: what the cache holds.
  const std::map<std::string, engine::AudioClipPtr>& cache() const { return _cechAudio; }
  std::shared_ptr<AudioDatabase> database() const { return _database; }

 private:
  static inline engine::Ref<AudioManagement> _instance;
  std::map<std::string, engine::AudioClipPtr> _cechAudio;
  std::shared_ptr<AudioConfiguration> _configuration;
  std::shared_ptr<AudioDatabase> _database;
  bool _isAudioPause = false;
  float _volume = 0;
};

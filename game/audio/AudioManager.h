#pragma once
// The one place through which the game plays sound: a pool of effect sources
// used in turn, one music source, and the two mixer levels. Callers name a sound
// by its key ("Click", "Knock", "BG1", ...); the sources resolve it through the
// audio core's clip database.
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/SingleInstance.h"
#include "game/audio/core/SourceAudio.h"

class AudioManager : public engine::Component, public engine::SingleInstance<AudioManager> {
  LO_COMPONENT(AudioManager)
 public:
  static constexpr const char* MUSIC_VOLUME_SETED = "MusicVolumeSeted";
  static constexpr const char* MUSIC_VOLUME_SAVE_KEY = "MusicVolume";
  // Preferences floats (linear 0..1) behind the two mixer parameters of the same names.
  static constexpr const char* EFFECTS_VOLUME_PREFS_KEY = "EffectsVolume";
  static constexpr const char* MUSIC_VOLUME_PREFS_KEY = "MusicVolume";
  // A sound played from a point is at full level within this many metres.
  static constexpr float POSITIONED_FULL_LEVEL_DISTANCE = 3;

  void Fields(engine::FieldVisitor& v) override {
    v("_effectAudioSource", _effectAudioSource);
    v("_musicAudioSource", _musicAudioSource);
    v("_mixerGroup", _mixerGroup);
    v("_musicVolume", _musicVolume);
  }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  SourceAudio* musicAudioSource() const { return _musicAudioSource.Get(); }

  void PlayMusic(const std::string& key);
  void PlayMusicOnce(const std::string& key) { PlayMusic(key); }
  // Subscribes to the music source's OnFinished and turns its loop off; the id unsubscribes.
  engine::SubscriptionId FollowOnceMusicFinish(std::function<void()> callback);
  void UnfolloFromFinishMusic(engine::SubscriptionId callback);
  void StopMusic();

  void PlayEffect(const std::string& key);
  // As PlayEffect, but heard from a point in the world (a knock on a door):
  // the pool's next source moves there and plays in 3D. It is an effect like
  // any other, so StopPlayEffect stops it too.
  void PlayEffectAt(const std::string& key, engine::Vec3 worldPosition);
  void PlayLoopEffect(const std::string& key);
  // Stops every effect source that is playing and turns its loop off; the key is not consulted.
  void StopPlayEffect(const std::string& key);

  // Moves the source's level to the target over the duration (game time); the caller starts it.
  engine::Sequence MusicFade(engine::Ref<SourceAudio> source, float duration, float target);
  void MusicLowFade(float duration, float target);
  void MusicLowFadeBack(float duration);
  void MusicSourceVolume(float level);

  void EffectsVolume(float decibels);
  void MusicVolume(float decibels);
  float GetSaveVolumeEffects() const;
  float GetSaveVolumeMusic() const;
  void SaveVolumeEffects(float level);
  void SaveVolumeMusic(float level);

  // Linear level (clamped to 0..1) to mixer decibels: -80 + 80 x level.
  static float LevelToDecibels(float level);

  static int indexSourceEffect() { return _indexSourceEffect; }
  static void ResetIndexSourceEffect() { _indexSourceEffect = 0; }
  float musicVolume() const { return _musicVolume; }

 private:
  // The source for the next effect, advancing the shared index; null if the pool has none.
  SourceAudio* NextEffectSource(const std::string& key);
  // A source that last played from a point plays flat again.
  static void Flat(SourceAudio& source);
  void SetMixerParameter(const char* parameter, float decibels);

  std::vector<engine::Ref<SourceAudio>> _effectAudioSource;
  engine::Ref<SourceAudio> _musicAudioSource;
  engine::AudioMixerGroup _mixerGroup;
  float _musicVolume = 0.12f;
  static inline int _indexSourceEffect = 0;
};

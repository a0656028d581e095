/*
 * Plays sounds by key and controls their levels. Start sets both mixer levels from the
 * preferences, then the music source's own level from the save, so music has two separate volume
 * controls. Effects take sources from the pool in rotation, through an index that outlives a
 * single facade, while the music calls act on one source. Fades change that source's level frame
 * by frame and leave the mixer alone.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/shell/SaveSystem.h"

LO_REGISTER_COMPONENT(AudioManager);

namespace {
constexpr const char* TAG = "AudioManager";
engine::Preferences& Prefs() { return engine::Engine::Get().GetSubsystem<engine::Preferences>(); }
}  // namespace

void AudioManager::Awake() {
  // A second facade removes only itself; its object stays.
  if (!TryRegister(this)) engine::SceneObject::Destroy(this);
}

void AudioManager::OnDestroy() { Unregister(this); }

float AudioManager::LevelToDecibels(float level) {
  // This comes before the clamp because std::clamp would pass a NaN through. NaN and both
  // infinities become level 0, which is -80 dB; a level of 0.5 gives -40 dB and 1 gives 0 dB.
  if (!std::isfinite(level)) level = 0;
  return -80.0f + 80.0f * std::clamp(level, 0.0f, 1.0f);
}

void AudioManager::Start() {
  EffectsVolume(LevelToDecibels(GetSaveVolumeEffects()));
  MusicVolume(LevelToDecibels(GetSaveVolumeMusic()));
  SaveSystem* save = SaveSystem::Instance();
  // Unless the save marks the music level as set, the source keeps the level it already has.
  if (!save || save->GiveInfo(MUSIC_VOLUME_SETED, "0") != "1") return;
  std::string text = save->GiveInfo(MUSIC_VOLUME_SAVE_KEY, "0");
  float level = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
  // The whole text must be one finite number: "0.5" passes, while "0.5x" stops early, an empty
  // text fails to parse, and "nan" parses but is caught by isfinite.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(level))
    throw engine::OperationError("the saved music level \"" + text + "\" under \"" + MUSIC_VOLUME_SAVE_KEY +
                                 "\" is not a number");
  MusicSourceVolume(level);
}

void AudioManager::SetMixerParameter(const char* parameter, float decibels) {
  engine::AudioMixer* mixer = _mixerGroup.audioMixer();
  if (!mixer) {
    engine::Log::Error(TAG, std::string("no mixer group is set, so \"") + parameter + "\" cannot be set");
    return;
  }
  if (!mixer->SetFloat(parameter, decibels))
    engine::Log::Error(TAG, "mixer '" + mixer->name() + "' exposes no parameter \"" + parameter + "\"");
}

void AudioManager::EffectsVolume(float decibels) { SetMixerParameter("EffectsVolume", decibels); }
void AudioManager::MusicVolume(float decibels) { SetMixerParameter("MusicVolume", decibels); }

float AudioManager::GetSaveVolumeEffects() const { return Prefs().GetFloat(EFFECTS_VOLUME_PREFS_KEY, 1.0f); }
float AudioManager::GetSaveVolumeMusic() const { return Prefs().GetFloat(MUSIC_VOLUME_PREFS_KEY, 1.0f); }
// Saving stores the linear level and does not touch the mixer. To hear the change at once, a
// caller also passes the converted level to EffectsVolume or MusicVolume.
void AudioManager::SaveVolumeEffects(float level) { Prefs().SetFloat(EFFECTS_VOLUME_PREFS_KEY, level); }
void AudioManager::SaveVolumeMusic(float level) { Prefs().SetFloat(MUSIC_VOLUME_PREFS_KEY, level); }

void AudioManager::PlayMusic(const std::string& key) {
  if (SourceAudio* m = musicAudioSource())
    m->Play(key, 0);
  else
    engine::Log::Error(TAG, "no music source, so \"" + key + "\" cannot play");
}

// Returns 0 without a music source, and the callback is then not kept. Otherwise the callback
// stays subscribed after the first finish until its id goes to UnfolloFromFinishMusic.
engine::SubscriptionId AudioManager::FollowOnceMusicFinish(std::function<void()> callback) {
  SourceAudio* m = musicAudioSource();
  if (!m) return 0;
  engine::SubscriptionId id = m->OnFinished.Subscribe(std::move(callback));
  m->Loop(false);
  return id;
}

void AudioManager::UnfolloFromFinishMusic(engine::SubscriptionId callback) {
  if (SourceAudio* m = musicAudioSource()) m->OnFinished.Unsubscribe(callback);
}

void AudioManager::StopMusic() {
  if (SourceAudio* m = musicAudioSource()) m->Stop();
}

SourceAudio* AudioManager::NextEffectSource(const std::string& key) {
  const int n = static_cast<int>(_effectAudioSource.size());
  if (n == 0) {
    engine::Log::Error(TAG, "no effect sources, so \"" + key + "\" cannot play");
    return nullptr;
  }
  // The index is shared by every facade; a smaller pool than the last one's starts over.
  if (_indexSourceEffect < 0 || _indexSourceEffect >= n) _indexSourceEffect = 0;
  SourceAudio* s = _effectAudioSource[_indexSourceEffect].Get();
  // The index moves on before the null check, so a destroyed source costs one effect and the next
  // call tries its neighbour. A pool of three is used as 0, 1, 2, 0.
  _indexSourceEffect += 1;
  if (_indexSourceEffect > n - 1) _indexSourceEffect = 0;
  if (!s) engine::Log::Error(TAG, "an effect source of the pool is gone, so \"" + key + "\" cannot play");
  return s;
}

void AudioManager::Flat(SourceAudio& source) {
  if (source.SpatialBlend() != 0) source.SpatialBlend(0, 1);
}

void AudioManager::PlayEffect(const std::string& key) {
  if (SourceAudio* s = NextEffectSource(key)) {
    Flat(*s);
    s->Play(key, 0);
  }
}

void AudioManager::PlayEffectAt(const std::string& key, engine::Vec3 worldPosition) {
  if (SourceAudio* s = NextEffectSource(key)) {
    // Position and blend are set before Play, so the sound starts at its point. The source stays
    // spatial afterwards, which is why the plain effect calls run Flat first.
    s->transform().SetPosition(worldPosition);
    s->SpatialBlend(1, POSITIONED_FULL_LEVEL_DISTANCE);
    s->Play(key, 0);
  }
}

void AudioManager::PlayLoopEffect(const std::string& key) {
  if (SourceAudio* s = NextEffectSource(key)) {
    Flat(*s);
    s->Play(key, 0);
    s->Loop(true);
  }
}

void AudioManager::StopPlayEffect(const std::string& key) {
  for (auto& ref : _effectAudioSource)
    if (SourceAudio* s = ref.Get(); s && s->IsPlaying()) {
      s->Stop();
      s->Loop(false);
    }
}

// Interpolates from the level held at the start: from 0.12 to 0.02 over 2 seconds, the level is
// 0.07 after 1 second. A duration of zero or less leaves the level as it is. The source is held by
// Ref because it may be destroyed between frames, hence the check after each wait.
engine::Sequence AudioManager::MusicFade(engine::Ref<SourceAudio> source, float duration, float target) {
  if (!source || duration <= 0) co_return;
  const float start = source->Volume();
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine::Time::deltaTime();
    float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    // The last step lands on the target itself, not on a rounding of it.
    source->Volume(t >= 1.0f ? target : start + t * (target - start));
    co_await engine::NextFrame();
    if (!source) co_return;
  }
}

void AudioManager::MusicLowFade(float duration, float target) {
  StartSequence(MusicFade(_musicAudioSource, duration, target));
}

void AudioManager::MusicLowFadeBack(float duration) {
  // The way back ends at the _musicVolume field, 0.12 by default, and not at the level held before
  // the music was lowered.
  StartSequence(MusicFade(_musicAudioSource, duration, _musicVolume));
}

void AudioManager::MusicSourceVolume(float level) {
  if (SourceAudio* m = musicAudioSource()) m->Volume(level);
}

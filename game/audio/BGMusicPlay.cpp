#include "game/audio/BGMusicPlay.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/audio/AudioManager.h"
#include "game/audio/core/SourceAudio.h"

LO_REGISTER_COMPONENT(BGMusicPlay);

namespace {
AudioManager& Facade() {
  AudioManager* m = AudioManager::Instance();
  if (!m) throw engine::OperationError("no AudioManager in the scene");
  return *m;
}
}  // namespace

void BGMusicPlay::Start() { Facade().PlayMusic(FIRST_TRACK); }

void BGMusicPlay::PlayRandomMusic() {
  if (_audioKeys.empty()) {
    engine::Log::Error("BGMusicPlay", "'" + name() + "' has no music keys to choose from");
    return;
  }
  // The player watched an ad for a change of music: the track now playing is
  // not drawn again (unless it is the only one).
  AudioManager& audio = Facade();
  SourceAudio* music = audio.musicAudioSource();
  std::vector<std::string> others;
  for (const std::string& key : _audioKeys)
    if (!music || key != music->CurrentKey) others.push_back(key);
  if (others.empty()) others = _audioKeys;
  int i = engine::Random::Range(0, static_cast<int>(others.size()));
  audio.PlayMusic(others[i]);
}

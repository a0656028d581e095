#include "game/audio/BGMusicPlay.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/audio/AudioManager.h"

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
  int i = engine::Random::Range(0, static_cast<int>(_audioKeys.size()));
  Facade().PlayMusic(_audioKeys[i]);
}

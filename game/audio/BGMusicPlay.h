#pragma once
// Starts the background music with the scene, and switches it to another
// track, drawn at random, when the player earns the music-switch reward.
#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "engine/scene/Component.h"

class BGMusicPlay : public engine::Component {
  LO_COMPONENT(BGMusicPlay)
 public:
  static constexpr const char* FIRST_TRACK = "BG1";
  void Fields(engine::FieldVisitor& v) override { v("_audioKeys", _audioKeys); }
  void Start() override;
  void PlayRandomMusic();
  const std::vector<std::string>& audioKeys() const { return _audioKeys; }

 private:
  std::vector<std::string> _audioKeys;
};

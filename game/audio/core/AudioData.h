#pragma once
// One entry of the clip database: a sound under the key the game names it by.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/data/Fields.h"

class AudioData {
 public:
  // A new entry gets its own identity at once.
  AudioData() { GenerateID(); }

  engine::AudioClipPtr Clip;
  std::string Key;
  std::string FolderPath;
  std::string Name;
  bool Preload = true;

  const std::string& ID() const { return _id; }
  // Gives the entry a new GUID text (8-4-4-4-12 hex digits) only if it has none.
  void GenerateID();

  void Fields(engine::FieldVisitor& v) {
    v("Clip", Clip);
    v("Key", Key);
    v("FolderPath", FolderPath);
    v("Name", Name);
    v("Preload", Preload);
    v("_id", _id);
  }

  // A random (version 4) GUID in its 36-character text form.
  static std::string NewGuid();

 private:
  std::string _id;
};

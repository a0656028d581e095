#pragma once
// The clip database, a settings asset: every sound of the game under its key.
//   { "_items": [ { "Key": "Knock", "Clip": "audio/clips/Knock.wav",
//                   "FolderPath": "audio/clips", "Name": "Knock.wav", "Preload": true,
//                   "_id": "..." }, ... ] }
// Initialize builds the key index from the list; entries edited or added after it
// are indexed by the next Initialize.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/core/AudioData.h"

class AudioDatabase {
 public:
  // Reads the asset; throws std::runtime_error naming the file and the problem.
  static std::shared_ptr<AudioDatabase> Load(const std::string& assetPath);

  const std::vector<AudioData>& Items() const { return _items; }
  std::vector<AudioData>& Items() { return _items; }
  const std::string& assetPath() const { return _assetPath; }

  // Indexes every entry with a key and a name; a later entry replaces an earlier one.
  void Initialize();
  // Throws engine::OperationError "Audio Database not found data at key: <key>".
  const AudioData& GetData(const std::string& key) const;
  engine::AudioClipPtr GetClip(const std::string& key) const { return GetData(key).Clip; }
  std::string GetClipPath(const std::string& key) const;

  // Editing.
  void AddData() { _items.emplace_back(); }
  void DeleteDta(int index);
  void Clear() { _items.clear(); }

  void Fields(engine::FieldVisitor& v) { v("_items", _items); }

 private:
  std::vector<AudioData> _items;
  std::map<std::string, AudioData> _data;
  std::string _assetPath;
};

// A database field names its asset file.
template <>
struct engine::FieldCodec<std::shared_ptr<AudioDatabase>> {
  static void Read(const Json& j, std::shared_ptr<AudioDatabase>& v, FieldContext& c);
  static Json Write(const std::shared_ptr<AudioDatabase>& v, FieldContext&);
};

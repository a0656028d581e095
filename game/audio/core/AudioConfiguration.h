#pragma once
// The audio core's settings asset, loaded by its name from the assets
// (audio/AudioManagementSettings.json):
//   { "CanDebug": true, "CanValidate": true, "_database": "audio/AudioDatabase.json" }
#include <memory>
#include <string>

#include "game/audio/core/AudioDatabase.h"

class AudioConfiguration {
 public:
  static constexpr const char* NAME = "AudioManagementSettings";
  static constexpr const char* PATH = "Assets/Resources";
  // Where NAME is looked up among the assets.
  static std::string AssetPath() { return std::string("audio/") + NAME + ".json"; }

  bool CanDebug = true;
  bool CanValidate = true;

  // The loaded configuration, loading it on first use. Throws std::runtime_error
  // naming the file if it is missing or bad.
  static std::shared_ptr<AudioConfiguration> GetInstance();
  // Replaces the loaded configuration (tests, tools); null makes the next GetInstance load again.
  static void SetInstance(std::shared_ptr<AudioConfiguration> configuration);
  static std::shared_ptr<AudioConfiguration> Load(const std::string& assetPath);

  // Throws engine::OperationError "Audio Management: database has not been created" without one.
  AudioDatabase& GetDatabase() const;
  std::shared_ptr<AudioDatabase> database() const { return _database; }
  void SetDatabase(std::shared_ptr<AudioDatabase> database) { _database = std::move(database); }
  bool HasDatabase() const { return _database != nullptr; }
  engine::AudioClipPtr GetClip(const std::string& key) const { return GetDatabase().GetClip(key); }
  std::string GetClipPath(const std::string& key) const { return GetDatabase().GetClipPath(key); }

  void Fields(engine::FieldVisitor& v) {
    v("CanDebug", CanDebug);
    v("CanValidate", CanValidate);
    v("_database", _database);
  }

 private:
  std::shared_ptr<AudioDatabase> _database;
  static inline std::shared_ptr<AudioConfiguration> _instance;
};

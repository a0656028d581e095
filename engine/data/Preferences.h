#pragma once
// The persistent key-value store: strings and floats per key, kept in one JSON
// file in the user's data folder. Changes are held in memory and written at the
// end of the frame in which they were made (and on Save and at shutdown).
//
// Every write replaces the file atomically (temporary file in the same folder,
// fsync, rename over the old one, fsync the folder), so a crash or a kill in the
// middle of a write leaves either the old or the new content, never a torn file.
// A file that cannot be read is kept beside under a new name, reported once,
// and the store starts from empty values.
//
// With no file path (the default, and headless tests) the store lives in memory.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/scene/Subsystem.h"

namespace engine {

class Preferences : public Subsystem {
 public:
  static constexpr const char* DEFAULT_FILE_NAME = "prefs.json";

  Preferences() = default;
  ~Preferences() override;  // writes pending changes
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Flushes pending changes to the old file, then reads the new one (or, with an
  // empty path, keeps values in memory only). A missing file is a first run.
  void SetFilePath(const std::string& path);
  const std::string& FilePath() const { return _path; }
  bool IsInMemory() const { return _path.empty(); }

  bool HasKey(const std::string& key) const;
  // A key holds either a string or a float; reading it as the other type gives the default.
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::optional<std::string> FindString(const std::string& key) const;
  std::optional<float> FindFloat(const std::string& key) const;
  void SetString(const std::string& key, const std::string& value);
  // Non-finite values are refused (JSON cannot hold them, and a file holding
  // them could not be read back).
  void SetFloat(const std::string& key, float value);
  void DeleteKey(const std::string& key);
  std::vector<std::string> Keys() const;  // sorted
  void DeleteAll();

  // Writes now if anything changed. False if the write failed (logged).
  bool Save();
  bool IsDirty() const { return _dirty; }

  // Late in EndFrame, after everything else has had its say.
  int Order() const override { return 1000; }
  void EndFrame() override;

  // The file's content as it would be written (compact JSON, keys sorted).
  std::string Serialize() const;

 private:
  using Value = std::variant<std::string, float>;
  void Load();
  void MarkDirty();

  std::string _path;
  std::map<std::string, Value> _values;
  bool _dirty = false;
  // After a failed write, stop retrying every frame until something changes again.
  bool _writeFailed = false;
  // The file could not be read nor moved aside: never overwrite it this run.
  bool _readOnly = false;
};

// Replaces `path` with `contents` atomically (see above). On failure returns
// false and puts the reason in *error; the old file is left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error);

// "20261222T195100Z": the current UTC time, for names of files kept aside.
std::string UtcTimestamp();

}  // namespace engine

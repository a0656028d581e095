#pragma once
// The persistent key-value store: strings and floats per key, kept in one JSON
// file in the user's data folder.
//
// Changes are held in memory; at the end of a frame in which something changed,
// a snapshot goes to a writer thread, so the frame never waits for the disk.
// The writer writes at most once per write period: changes made meanwhile are
// merged into its next write. Save() (quit, focus loss, a signal) writes what is
// pending at once and waits for it.
//
// Every write replaces the file atomically (a uniquely named temporary file in
// the same folder, fsync, rename over the old one, fsync the folder), so a crash
// or a kill in the middle of a write leaves either the old or the new content,
// never a torn file.
//
// A file that cannot be read at all is kept beside under a new name, reported
// once, and the store starts from empty values. A single value that is neither
// a text nor a float (true, null, 1e39, an object) is set aside alone into a
// file of its own beside the preferences, with one warning naming its key; the
// rest of the file is kept.
//
// While a store has its file open it holds a lock on the folder, so a second
// copy of the game on the same folder can see that the first one is running
// (HoldsFolder() is then false, and that copy never sweeps the folder).
//
// With no file path (the default, and headless tests) the store lives in memory.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/data/JsonText.h"
#include "engine/scene/Subsystem.h"

namespace engine {

class Preferences : public Subsystem {
 public:
  static constexpr const char* DEFAULT_FILE_NAME = "prefs.json";
  // Seconds between two writes of the file; what changes in between goes out
  // with the next write. A kill loses at most this much.
  static constexpr double DEFAULT_WRITE_PERIOD = 0.5;

  Preferences();
  ~Preferences() override;  // writes pending changes
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Flushes pending changes to the old file, then reads the new one (or, with an
  // empty path, keeps values in memory only). A missing file is a first run.
  void SetFilePath(const std::string& path);
  const std::string& FilePath() const { return _path; }
  bool IsInMemory() const { return _path.empty(); }
  // False when another process has the folder of the file open as its data
  // folder (a second copy of the game). True in memory.
  bool HoldsFolder() const { return _holdsFolder; }
  // Whether a store in another process (or another store here) has the folder
  // of `path` open right now.
  static bool FolderInUse(const std::string& path);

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

  // Keeps values that cannot be used in a new file "<file>.set-aside-<UTC>"
  // beside the preferences (a JSON object of what was set aside), so nothing a
  // player had is destroyed. Returns that file's path, or "" in memory or when
  // it cannot be written (logged as an error).
  std::string SetAside(const nlohmann::json& values);

  // Writes every change now and waits for it. False if the write failed (logged).
  bool Save();
  // Changes that are not on disk yet (waiting for the end of the frame, or
  // with the writer).
  bool IsDirty() const;
  void SetWritePeriod(double seconds);
  double WritePeriod() const { return _writePeriod; }
  // Completed writes of the file since it was set (for tests of the coalescing).
  int64_t WritesDone() const;

  // Late in EndFrame, after everything else has had its say.
  int Order() const override { return 1000; }
  // Hands this frame's changes to the writer, and reports a write that failed.
  void EndFrame() override;

  // The file's content as it would be written (compact JSON, keys sorted).
  std::string Serialize() const;
  // The same into `out`, which keeps its capacity: once it is big enough, a
  // store of texts and numbers that are valid UTF-8 is written without allocating.
  void SerializeInto(std::string& out) const;

 private:
  // A number with its JSON text, formatted once when it is set.
  struct StoredFloat {
    float value;
    JsonNumberText text;
    explicit StoredFloat(float v) : value(v), text(JsonNumberText::Of(v)) {}
  };
  using Value = std::variant<std::string, StoredFloat>;
  struct Writer;
  void Load();
  void MarkDirty();
  void StopWriter();
  void LockFolder();
  void UnlockFolder();
  // Logs a background write that failed since the last look; true if the
  // newest handed-over values are not on disk because of it.
  bool TakeFailure();
  static void KeepRoom(std::string& text);

  std::string _path;
  std::map<std::string, Value> _values;
  bool _dirty = false;
  // After a failed write, stop retrying every frame until something changes again.
  bool _writeFailed = false;
  // The file could not be read nor moved aside: never overwrite it this run.
  bool _readOnly = false;
  bool _holdsFolder = true;
  int _folderLock = -1;
  uint64_t _generation = 0;  // bumped by every change
  uint64_t _handedOver = 0;  // the newest generation given to the writer
  int64_t _reportedFailures = 0;
  double _writePeriod = DEFAULT_WRITE_PERIOD;
  std::unique_ptr<Writer> _writer;
  // The text handed to the writer last; it trades buffers with the writer's
  // pending text, so the steady writes reuse the same few buffers.
  std::string _text;
};

// Replaces `path` with `contents` atomically (see above). On failure returns
// false and puts the reason in *error; the old file is left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error);

// "20261222T195100Z": the current UTC time, for names of files kept aside.
std::string UtcTimestamp();

}  // namespace engine

#include "engine/data/Preferences.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

#if defined(_WIN32)
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr const char* TAG = "Preferences";
// Temporary files are named "<file>.tmp-XXXXXX" beside the real one.
constexpr const char* TMP_INFIX = ".tmp-";

#if !defined(_WIN32)
bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}
#endif

fs::path FolderOf(const std::string& path) {
  fs::path p(path);
  return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

// A free name "<file>.<what>-<UTC>" (with a counter if that is taken, so two
// bad files in one second don't collide).
std::string FreeName(const std::string& path, const char* what) {
  std::string base = path + "." + what + "-" + UtcTimestamp();
  std::string name = base;
  std::error_code ec;
  for (int i = 2; fs::exists(name, ec); ++i) name = base + "-" + std::to_string(i);
  return name;
}

// Leftovers of writes that were cut off (the process was killed between making
// the temporary file and renaming it). Only this store's own pattern is removed,
// and only by the copy that holds the folder: another one may be mid-write.
void RemoveStaleTemporaries(const std::string& path) {
  std::error_code ec;
  std::string prefix = fs::path(path).filename().string() + TMP_INFIX;
  for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code rmEc;
      fs::remove(it->path(), rmEc);
    }
  }
}

// A stored text with room to grow: a text saved again and again (the saves)
// then takes a new buffer only when it has doubled.
std::string WithRoom(const std::string& value) {
  std::string s;
  s.reserve(2 * value.size());
  s = value;
  return s;
}

const char* KindOf(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "true/false";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    default: return "something else";
  }
}
}  // namespace

std::string UtcTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  gmtime_s(&tm, &now);
#else
  gmtime_r(&now, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

namespace {
// What a write of one file needs besides its text, worked out once per file so
// that a write allocates nothing unless it fails.
struct AtomicTarget {
  explicit AtomicTarget(const std::string& p)
      : path(p), tmpName(p + TMP_INFIX + "XXXXXX"), folder(FolderOf(p).string()) {}
  const std::string path;
  std::string tmpName;  // mkstemp's template; the real name after a write began
  const std::string folder;
};

bool WriteAtomically(AtomicTarget& target, const std::string& contents, std::string* error) {
  const std::string& path = target.path;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
#if defined(_WIN32)
  // No mkstemp: six random letters make the name as unlikely to be shared.
  static std::mt19937 rng{std::random_device{}()};
  std::string tmp;
  std::ofstream f;
  for (int attempt = 0; attempt < 16 && !f.is_open(); ++attempt) {
    tmp = path + TMP_INFIX;
    for (int i = 0; i < 6; ++i) tmp += static_cast<char>('a' + rng() % 26);
    std::error_code ec;
    if (fs::exists(tmp, ec)) continue;
    f.open(tmp, std::ios::binary | std::ios::trunc);
  }
  if (!f.is_open()) return fail("cannot create a temporary file beside " + path);
  f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  f.flush();
  if (!f) return fail("cannot write " + tmp);
  f.close();
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return fail("cannot rename " + tmp + " to " + path);
  }
  return true;
#else
  // mkstemp fills in the last six letters of the template in place.
  std::string& tmp = target.tmpName;
  std::memcpy(tmp.data() + tmp.size() - 6, "XXXXXX", 6);
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return fail("cannot create a temporary file beside " + path + ": " + std::strerror(errno));
  auto abandon = [&](const std::string& why) {
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(why + " " + tmp + ": " + std::strerror(saved));
  };
  if (!WriteAll(fd, contents)) return abandon("cannot write");
  // The data must be on disk before the rename makes it the file, or a power
  // cut could leave the new name pointing at an empty file.
  if (::fsync(fd) != 0) return abandon("cannot flush");
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    return fail("cannot close " + tmp + ": " + std::strerror(saved));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    return fail("cannot rename " + tmp + " to " + path + ": " + std::strerror(saved));
  }
  // Make the rename itself durable. Not every file system allows this; the
  // file is already complete either way, so a failure here is not an error.
  int dfd = ::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
#endif
}
}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error) {
  AtomicTarget target(path);
  return WriteAtomically(target, contents, error);
}

// The writer thread and what it shares with the main thread. Snapshots carry
// the generation of the values they hold; the file never goes back to an
// older one, whichever thread writes.
struct Preferences::Writer {
  explicit Writer(const std::string& p, double periodSeconds) : target(p), period(periodSeconds) {}
  ~Writer() {
    {
      std::lock_guard l(m);
      stop = true;
    }
    cv.notify_all();
    if (thread.joinable()) thread.join();
  }

  AtomicTarget target;  // guarded by fileMutex
  std::chrono::duration<double> period;

  std::mutex m;
  std::condition_variable cv;
  bool hasPending = false;
  std::string pendingText;
  std::string writingText;  // the writer thread's own: what it is writing
  uint64_t pendingGen = 0;
  bool stop = false;
  uint64_t doneGen = 0;    // newest generation whose write has finished, well or not
  uint64_t okGen = 0;      // newest generation on disk
  uint64_t failedGen = 0;  // newest generation whose write failed
  int64_t failures = 0;
  std::string failure;
  int64_t writes = 0;
  std::thread thread;

  std::mutex fileMutex;  // one write of the file at a time
  uint64_t fileGen = 0;  // guarded by fileMutex

  // Takes `text` by trading buffers with the pending one: the caller gets a
  // buffer back to fill next time, and no text is copied or dropped.
  void Post(std::string& text, uint64_t gen) {
#ifdef __EMSCRIPTEN__
    // The browser build has one thread, and its files stay in memory until the
    // page hides and they go to IndexedDB: write at once.
    Write(text, gen);
#else
    {
      std::lock_guard l(m);
      pendingText.swap(text);
      // The buffer given back is filled next: as big as the one handed over.
      if (text.capacity() < pendingText.capacity()) text.reserve(pendingText.capacity());
      pendingGen = gen;
      hasPending = true;
      if (!thread.joinable()) thread = std::thread([this] { Run(); });
    }
    cv.notify_all();
#endif
  }

  void Write(const std::string& text, uint64_t gen) {
    std::string error;
    bool ok = true, wrote = false;
    {
      std::lock_guard f(fileMutex);
      if (gen > fileGen) {
        wrote = true;
        ok = WriteAtomically(target, text, &error);
        if (ok) fileGen = gen;
      }
    }
    {
      std::lock_guard l(m);
      if (wrote) {
        ++writes;
        if (ok) {
          okGen = std::max(okGen, gen);
        } else {
          failedGen = std::max(failedGen, gen);
          ++failures;
          failure = error;
        }
      }
      doneGen = std::max(doneGen, gen);
    }
    cv.notify_all();
  }

  void Run() {
    std::unique_lock l(m);
    for (;;) {
      cv.wait(l, [&] { return stop || hasPending; });
      if (!hasPending) return;
      writingText.swap(pendingText);
      if (pendingText.capacity() < writingText.capacity()) pendingText.reserve(writingText.capacity());
      uint64_t gen = pendingGen;
      hasPending = false;
      l.unlock();
      Write(writingText, gen);
      l.lock();
      // Whatever comes during the next period is merged into one write; a
      // flush does not wait for it (it writes on its own thread).
      cv.wait_for(l, period, [&] { return stop; });
      if (stop && !hasPending) return;
    }
  }

  // Writes `text` (generation `gen`, newer than anything handed over before)
  // on the calling thread, or, without a text, what is pending; then waits
  // until `gen` has been dealt with. True if the file holds it (or newer).
  bool Flush(const std::string* text, uint64_t gen) {
    std::unique_lock l(m);
    if (text) {
      hasPending = false;  // older than ours
      pendingText.clear();
      l.unlock();
      Write(*text, gen);
      l.lock();
    } else if (hasPending) {
      std::string t = std::move(pendingText);
      uint64_t g = pendingGen;
      hasPending = false;
      l.unlock();
      Write(t, g);
      l.lock();
      if (!hasPending) pendingText.swap(t);  // keep the buffer for the next hand-over
    }
    cv.wait(l, [&] { return doneGen >= gen; });
    return okGen >= gen;
  }
};

Preferences::Preferences() = default;

Preferences::~Preferences() {
  if (IsDirty()) Save();
  StopWriter();
  UnlockFolder();
}

void Preferences::StopWriter() { _writer.reset(); }

void Preferences::LockFolder() {
  _holdsFolder = true;
#if !defined(_WIN32)
  int fd = ::open(FolderOf(_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // no folder yet: nobody else can be using it
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    _folderLock = fd;
    return;
  }
  // Only a lock held elsewhere says "in use"; a file system without locks does not.
  if (errno == EWOULDBLOCK) _holdsFolder = false;
  ::close(fd);
#endif
}

bool Preferences::FolderInUse(const std::string& path) {
#if defined(_WIN32)
  return false;
#else
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // releases the lock if it was taken
  return inUse;
#endif
}

void Preferences::UnlockFolder() {
#if !defined(_WIN32)
  if (_folderLock >= 0) ::close(_folderLock);  // closing releases the lock
#endif
  _folderLock = -1;
  _holdsFolder = true;
}

void Preferences::SetFilePath(const std::string& path) {
  if (IsDirty()) Save();
  StopWriter();
  UnlockFolder();
  _path = path;
  _values.clear();
  _dirty = false;
  _writeFailed = false;
  _readOnly = false;
  _generation = _handedOver = 0;
  _reportedFailures = 0;
  if (_path.empty()) return;
  LockFolder();
  Load();
}

void Preferences::Load() {
  if (_holdsFolder) RemoveStaleTemporaries(_path);
  std::error_code ec;
  if (!fs::exists(_path, ec)) return;  // first run

  std::ifstream f(_path, std::ios::binary);
  if (!f) {
    // Present but unreadable (permissions): not corrupt, so don't move it, and
    // don't overwrite it either.
    _readOnly = true;
    Log::Error(TAG, "cannot open " + _path + "; settings will not be kept this run");
    return;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = ss.str();

  std::string problem;
  std::map<std::string, Value> values;
  nlohmann::json bad = nlohmann::json::object();
  std::vector<std::string> why;
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) {
      problem = "the top level is not an object";
    } else {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string()) {
          values[it.key()] = WithRoom(it->get_ref<const std::string&>());
        } else if (it->is_number()) {
          double d = it->get<double>();
          if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
            values.insert_or_assign(it.key(), StoredFloat(static_cast<float>(d)));
          } else {
            bad[it.key()] = *it;
            why.push_back("the number under \"" + it.key() + "\" is out of range");
          }
        } else {
          bad[it.key()] = *it;
          why.push_back("the value of \"" + it.key() + "\" is " + KindOf(*it) + ", neither a text nor a number");
        }
      }
    }
  } catch (const nlohmann::json::exception& e) {
    problem = std::string("not valid JSON (") + e.what() + ")";
  }

  if (problem.empty()) {
    _values = std::move(values);
    if (bad.empty()) return;
    std::string kept = SetAside(bad);
    if (kept.empty()) {
      // The bad values stay in the file until they can be kept elsewhere.
      _readOnly = true;
      for (auto& w : why) Log::Error(TAG, _path + ": " + w + "; settings will not be kept this run");
      return;
    }
    for (auto& w : why) Log::Warning(TAG, _path + ": " + w + "; set aside in " + kept + ", the other settings are kept");
    MarkDirty();  // rewrite the file without them
    return;
  }
  std::string aside = FreeName(_path, "corrupt");
  fs::rename(_path, aside, ec);
  if (ec) {
    _readOnly = true;
    Log::Error(TAG, _path + " cannot be read (" + problem + ") and could not be moved to " + aside + " (" +
                        ec.message() + "); starting from empty values, the file is left untouched");
    return;
  }
  Log::Warning(TAG, _path + " cannot be read (" + problem + "); kept as " + aside + ", starting from empty values");
}

std::string Preferences::SetAside(const nlohmann::json& values) {
  if (_path.empty()) return "";
  std::string name = FreeName(_path, "set-aside");
  std::string error;
  if (!WriteFileAtomically(name, values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                           &error)) {
    Log::Error(TAG, "cannot keep values aside: " + error);
    return "";
  }
  return name;
}

bool Preferences::HasKey(const std::string& key) const { return _values.count(key) > 0; }

std::optional<std::string> Preferences::FindString(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

std::optional<float> Preferences::FindFloat(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  if (auto* v = std::get_if<StoredFloat>(&it->second)) return v->value;
  return std::nullopt;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
  return FindString(key).value_or(defaultValue);
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  return FindFloat(key).value_or(defaultValue);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
  auto it = _values.find(key);
  if (it == _values.end()) {
    _values.emplace(key, WithRoom(value));
  } else if (auto* s = std::get_if<std::string>(&it->second)) {
    if (*s == value) return;
    if (s->capacity() < value.size()) *s = WithRoom(value);
    else *s = value;  // in place: the stored text keeps its buffer
  } else {
    it->second = WithRoom(value);
  }
  MarkDirty();
}

void Preferences::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning(TAG, "refusing to store a non-finite number under \"" + key + "\"");
    return;
  }
  auto it = _values.find(key);
  if (it == _values.end()) {
    _values.emplace(key, StoredFloat(value));
  } else if (auto* f = std::get_if<StoredFloat>(&it->second)) {
    if (f->value == value) return;
    *f = StoredFloat(value);
  } else {
    it->second = StoredFloat(value);
  }
  MarkDirty();
}

void Preferences::DeleteKey(const std::string& key) {
  if (_values.erase(key)) MarkDirty();
}

std::vector<std::string> Preferences::Keys() const {
  std::vector<std::string> keys;
  for (auto& [k, v] : _values) keys.push_back(k);
  return keys;
}

void Preferences::DeleteAll() {
  if (_values.empty()) return;
  _values.clear();
  MarkDirty();
}

void Preferences::MarkDirty() {
  _dirty = true;
  _writeFailed = false;
  ++_generation;
}

void Preferences::KeepRoom(std::string& text) {
  // Room for the file to grow (a new key, a longer value) without a new
  // buffer: the handed-over buffers take this capacity along as they circulate.
  constexpr size_t MIN_ROOM = 4096;
  if (text.capacity() < std::max(MIN_ROOM, 2 * text.size())) text.reserve(std::max(MIN_ROOM, 2 * text.size()));
}

std::string Preferences::Serialize() const {
  std::string text;
  SerializeInto(text);
  return text;
}

void Preferences::SerializeInto(std::string& out) const {
  out.clear();
  out += '{';
  bool valid = true;
  for (auto& [k, v] : _values) {
    if (out.size() > 1) out += ',';
    valid = AppendJsonString(out, k);
    if (!valid) break;
    out += ':';
    if (auto* s = std::get_if<std::string>(&v)) {
      valid = AppendJsonString(out, *s);
      if (!valid) break;
    } else {
      out += std::get<StoredFloat>(v).text.View();
    }
  }
  if (valid) {
    out += '}';
    return;
  }
  // A text from outside that is not valid UTF-8: nlohmann's writer turns the
  // bad bytes into U+FFFD rather than failing the save.
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : _values) {
    if (auto* s = std::get_if<std::string>(&v))
      j[k] = *s;
    else
      j[k] = std::get<StoredFloat>(v).value;
  }
  out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool Preferences::IsDirty() const {
  if (_dirty) return true;
  if (!_writer || _handedOver == 0) return false;
  std::lock_guard l(_writer->m);
  return _writer->okGen < _handedOver;
}

void Preferences::SetWritePeriod(double seconds) {
  _writePeriod = seconds > 0 ? seconds : 0;
  if (_writer) {
    std::lock_guard l(_writer->m);
    _writer->period = std::chrono::duration<double>(_writePeriod);
  }
}

int64_t Preferences::WritesDone() const {
  if (!_writer) return 0;
  std::lock_guard l(_writer->m);
  return _writer->writes;
}

bool Preferences::TakeFailure() {
  if (!_writer) return false;
  uint64_t failed, ok;
  int64_t failures;
  std::string why;
  {
    std::lock_guard l(_writer->m);
    failures = _writer->failures;
    if (failures <= _reportedFailures) return false;
    failed = _writer->failedGen;
    ok = _writer->okGen;
    why = _writer->failure;  // copied only when there is news: this runs every frame
  }
  _reportedFailures = failures;
  // A failure that a later write has made good is not worth a word.
  if (ok >= failed) return false;
  Log::Error(TAG, "cannot save settings: " + why);
  return true;
}

bool Preferences::Save() {
  if (_path.empty() || _readOnly) {
    _dirty = false;
    return !_readOnly;
  }
  if (!_dirty && _handedOver == 0) return true;  // nothing was ever changed
  if (!_writer) _writer = std::make_unique<Writer>(_path, _writePeriod);
  bool ok;
  if (_dirty) {
    SerializeInto(_text);
    ok = _writer->Flush(&_text, _generation);
    _handedOver = _generation;
    _dirty = false;
  } else {
    ok = _writer->Flush(nullptr, _handedOver);
  }
  if (TakeFailure() || !ok) {
    // Kept in memory; the next change or Save tries again.
    _dirty = true;
    _writeFailed = true;
    return false;
  }
  _writeFailed = false;
  return true;
}

void Preferences::EndFrame() {
  if (TakeFailure()) {
    _dirty = true;
    _writeFailed = true;
  }
  if (!_dirty || _writeFailed || _path.empty()) {
    if (_path.empty()) _dirty = false;
    return;
  }
  if (_readOnly) {
    _dirty = false;
    return;
  }
  if (!_writer) _writer = std::make_unique<Writer>(_path, _writePeriod);
  SerializeInto(_text);
  KeepRoom(_text);
  _writer->Post(_text, _generation);
  _handedOver = _generation;
  _dirty = false;
}

}  // namespace engine
